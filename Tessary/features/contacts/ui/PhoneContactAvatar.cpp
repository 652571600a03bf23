/*
 * Draws a contact's avatar as a circle with either its photo or its initials, and decodes the
 * photos it needs in the background. A paint asks the shared store for the photo; on a first
 * request the store starts a decode and returns null, so the initials are drawn meanwhile. When
 * the decode ends, the store emits its signal, the widgets connected to it repaint, and their next
 * request finds the picture. The painting functions are free of widgets, so the directory's rows
 * and the avatar strip use them too.
 */
#include "Tessary/features/contacts/ui/PhoneContactAvatar.h"

#include "Tessary/features/contacts/PhoneContactsPresentation.h"
#include "Tessary/platform/media/DecodingService.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/base/StrictBase64.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tessary {

namespace {
// Photos are drawn at most at the detail's 100 points; decoded for twice that, for sharp screens.
constexpr int photoDecodedSide = 200;
// A directory of ten thousand with photos stays within a few megabytes of thumbnails.
constexpr qsizetype keptPhotoCount = 2000;
} // namespace

PhoneContactPhotos& PhoneContactPhotos::shared()
{
    static PhoneContactPhotos* photos = new PhoneContactPhotos(nullptr);
    return *photos;
}

// The returned pointer goes into decoded_, so a later insertion or clearing can invalidate it. Use
// it for the paint at hand and don't keep it.
const QImage* PhoneContactPhotos::photo(const PhoneContactRecord& contact)
{
    if (!contact.photo || contact.photo->isEmpty())
        return nullptr;
    const QString& key = *contact.photo;
    if (const auto found = decoded_.constFind(key); found != decoded_.constEnd())
        return &*found;
    // Paints repeat often. Without pending_ each one would start another decode of the same text,
    // and without refused_ a text that is no picture would be tried again at each paint.
    if (pending_.contains(key) || refused_.contains(key))
        return nullptr;
    const QByteArray bytes = PhoneContactAvatarPainter::photoBytes(contact);
    if (bytes.isEmpty()) {
        refused_.insert(key);
        return nullptr;
    }
    // At the cap the whole store is emptied instead of choosing entries to drop; photos still in
    // view are asked for and decoded again at their next paint.
    if (decoded_.size() >= keptPhotoCount)
        decoded_.clear();
    if (refused_.size() >= keptPhotoCount)
        refused_.clear();
    pending_.insert(key);
    auto* watcher = new QFutureWatcher<Picture>(this);
    // The key is captured by value, since the caller's record may be gone when the decode ends. It
    // leaves pending_ before the signal, and a failure is signalled like a success.
    connect(watcher, &QFutureWatcher<Picture>::finished, this, [this, watcher, key] {
        const Picture picture = watcher->result();
        watcher->deleteLater();
        pending_.remove(key);
        if (picture.ok())
            decoded_.insert(key, picture.image);
        else
            refused_.insert(key);
        emit decoded();
    });
    watcher->setFuture(DecodingService::shared().decode(bytes, PicturePurpose::thumbnail,
                                                        QSize(photoDecodedSide, photoDecodedSide),
                                                        Qt::KeepAspectRatioByExpanding, this));
    return nullptr;
}

QByteArray PhoneContactAvatarPainter::photoBytes(const PhoneContactRecord& contact)
{
    if (!contact.photo)
        return {};
    return strictBase64(*contact.photo).value_or(QByteArray());
}

void PhoneContactAvatarPainter::paint(QPainter& p, const QRectF& box, const PhoneContactRecord& contact,
                                      const QImage* photo)
{
    // Without the save and restore, the circle's clip would stay on the painter and cut off the
    // name that a directory row draws beside its avatar.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(box);
    p.setClipPath(circle);
    if (photo && !photo->isNull()) {
        // Scaled to fill: what overflows the square is cut off by the circle.
        const QSizeF size = QSizeF(photo->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // Centres the scaled photo on the box. A 200 by 300 photo in a box of 100 becomes 100 by
        // 150 and starts 25 above the box.
        const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                            size.height());
        p.drawImage(target, *photo);
    } else {
        const QColor tint =
            PhoneContactsPresentation::avatarColour(PhoneContactsPresentation::avatarColourIndex(contact.identifier));
        QColor fill = tint;
        fill.setAlphaF(0.14);
        p.fillRect(box, fill);
        p.setPen(tint);
        p.setFont(MiniDesignText::systemFont(box.width() * 0.3, QFont::DemiBold));
        p.drawText(box, Qt::AlignCenter, contact.initials());
    }
    p.restore();
}

PhoneContactAvatar::PhoneContactAvatar(const PhoneContactRecord& contact, double size, QWidget* parent)
    : QWidget(parent), contact_(contact), size_(size)
{
    // Rounded up so that a fractional size isn't cut off: 40.5 gives a widget of 41, while the
    // circle is still painted at 40.5.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAccessibleName(QString());
    // The signal doesn't say which photo is ready, so each avatar repaints after any decode.
    connect(&PhoneContactPhotos::shared(), &PhoneContactPhotos::decoded, this, qOverload<>(&QWidget::update));
}

void PhoneContactAvatar::setContact(const PhoneContactRecord& contact)
{
    contact_ = contact;
    update();
}

QSize PhoneContactAvatar::sizeHint() const
{
    return size();
}

void PhoneContactAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PhoneContactAvatarPainter::paint(p, QRectF(0, 0, size_, size_), contact_,
                                     PhoneContactPhotos::shared().photo(contact_));
}

} // namespace tessary
