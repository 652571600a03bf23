#pragma once

#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QWidget>

class QPainter;

namespace tessary {

// The synced contacts' photos, decoded off the window's thread within the thumbnail budget and kept
// by their text: a row asks for its photo at each paint and repaints once it is decoded.
class PhoneContactPhotos : public QObject {
    Q_OBJECT
public:
    static PhoneContactPhotos& shared();

    // The decoded photo of the record; none while it decodes, or when it is no picture.
    const QImage* photo(const PhoneContactRecord& contact);

signals:
    void decoded();

private:
    using QObject::QObject;

    QHash<QString, QImage> decoded_;
    QSet<QString> pending_;
    QSet<QString> refused_;
};

namespace PhoneContactAvatarPainter {
// The circle of one contact in `box`: its photo scaled to fill, or its initials on the tint of its
// identifier.
void paint(QPainter& painter, const QRectF& box, const PhoneContactRecord& contact, const QImage* photo);
// The strict Base64 of the record's photo; empty when it is absent or not Base64.
QByteArray photoBytes(const PhoneContactRecord& contact);
} // namespace PhoneContactAvatarPainter

// One contact's avatar at a fixed size; decorative, so hidden from assistive technologies.
class PhoneContactAvatar : public QWidget {
    Q_OBJECT
public:
    PhoneContactAvatar(const PhoneContactRecord& contact, double size, QWidget* parent = nullptr);

    void setContact(const PhoneContactRecord& contact);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PhoneContactRecord contact_;
    double size_;
};

} // namespace tessary
