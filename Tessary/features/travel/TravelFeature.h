#pragma once

class QWidget;

namespace tessary {

class TripsSession;

// The trips mini app.
namespace TravelFeature {

// Registers the trips screen with the feature router.
void install();

QWidget* trips(TripsSession& session, QWidget* parent);

} // namespace TravelFeature

} // namespace tessary
