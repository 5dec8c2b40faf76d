/*
 * Shows one shot of a list at a time in a dialog, loads its neighbours in advance and saves the
 * original bytes to a file. A step updates the labels and the picture through showCurrent, then
 * begins a new run of requests with preload. Arriving bytes go into m_cache, decodeAround turns
 * those near the shown shot into images for the present box, and fetched asks for the next one.
 * Two counters sort out late answers: m_run tells which chain of requests may go on, and
 * m_generation tells whether a decode still fits the size of the picture area.
 */
#include "App/Cabinet/StudioViewer.h"

#include "App/Cabinet/GalleryLogic.h"
#include "App/Cabinet/PictureDecoder.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

//! The picture area of the viewer: a dark rounded field with the shot fitted inside it (fading in
//! when it changes), a spinner while there is none, or the file name of a shot Qt cannot show.
class ViewerPicture final : public QWidget
{
public:
    static constexpr int padding = 8;

    explicit ViewerPicture(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"viewerPicture"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_fade.setDuration(150);
        m_fade.setStartValue(0.0);
        m_fade.setEndValue(1.0);
        m_fade.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_spin.setStartValue(0.0);
        m_spin.setEndValue(360.0);
        m_spin.setDuration(1000);
        m_spin.setLoopCount(-1);
        connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // Called on each resize if set; the viewer uses it to decode again for the new box.
    std::function<void()> onResize;

    //! The box a picture is decoded for, in device pixels.
    QSize pictureBox() const
    {
        // A widget of 968 by 600 at a ratio of 2 gives (952 by 584) * 2 = 1904 by 1168. One with
        // no room inside the padding gives an invalid size, which decodeAround takes as a sign to
        // wait.
        const QSize inner = size() - QSize(2 * padding, 2 * padding);
        return inner.isEmpty() ? QSize() : inner * devicePixelRatioF();
    }
    bool showsPicture() const { return !m_image.isNull(); }
    bool showsName() const { return !m_name.isEmpty(); }

    void setImage(const QImage& image, const QString& key)
    {
        // The key is the shot's path. The same shot decoded again after a resize has the same key,
        // so it replaces the old image without a new fade.
        const bool replaced = key != m_key;
        m_image = image;
        m_key = key;
        m_name.clear();
        m_spin.stop();
        if (replaced) {
            m_fade.stop();
            m_fade.start();
        }
        update();
    }
    void setName(const QString& name, const QString& key)
    {
        m_image = QImage();
        m_name = name;
        m_key = key;
        m_spin.stop();
        update();
    }
    void setWaiting(const QString& key)
    {
        m_image = QImage();
        m_name.clear();
        m_key = key;
        // A hidden widget does not run the spinner; showEvent starts it if there is still neither
        // a picture nor a name. The viewer's constructor relies on this, as it calls showCurrent
        // before the dialog is on screen.
        if (isVisible())
            m_spin.start();
        update();
    }

protected:
    void showEvent(QShowEvent*) override
    {
        if (m_image.isNull() && m_name.isEmpty())
            m_spin.start();
    }
    void hideEvent(QHideEvent*) override { m_spin.stop(); }
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize)
            onResize();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const Tokens t = Theme::tokens();
        QPainterPath field;
        field.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(field, QColor(0, 0, 0, int(0.35 * 255)));
        const QRectF inner = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
        if (!m_image.isNull()) {
            // The image is scaled to touch the box on one side and centred on the other, and a
            // small one is enlarged. In a box of 952 by 584, a 1600 by 900 image becomes 952 by
            // 535.5 with 24.25 left free above and below.
            QSizeF shown = QSizeF(m_image.size()) / m_image.devicePixelRatio();
            shown.scale(inner.size(), Qt::KeepAspectRatio);
            const QRectF target(inner.center().x() - shown.width() / 2, inner.center().y() - shown.height() / 2,
                                shown.width(), shown.height());
            // Once the fade has ended or been stopped the picture is fully opaque, whatever value
            // the animation holds.
            p.setOpacity(m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toDouble() : 1.0);
            p.drawImage(target, m_image);
            return;
        }
        // On the dark field in both appearances: light ink.
        const QColor ink(255, 255, 255, 190);
        if (!m_name.isEmpty()) {
            p.setPen(ink);
            p.setFont(symbolFont(40));
            p.drawText(QRectF(inner.left(), inner.center().y() - 52, inner.width(), 48), Qt::AlignCenter,
                       symbolGlyph(u"photo"));
            p.setFont(Theme::font(Theme::calloutSize));
            p.drawText(QRectF(inner.left(), inner.center().y() + 4, inner.width(), 24), Qt::AlignCenter,
                       QFontMetrics(p.font()).elidedText(m_name, Qt::ElideMiddle, int(inner.width()) - 24));
            return;
        }
        Q_UNUSED(t);
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        const QRectF spinner(inner.center().x() - 13, inner.center().y() - 13, 26, 26);
        // Angles are in sixteenths of a degree; the negative start turns the three-quarter arc
        // clockwise.
        p.drawArc(spinner, int(-m_spin.currentValue().toDouble() * 16), 270 * 16);
    }

private:
    QImage m_image;
    QString m_key;
    QString m_name;
    QVariantAnimation m_fade;
    QVariantAnimation m_spin;
};

namespace {

SymbolButton* arrow(const char16_t* symbol, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new SymbolButton(symbolGlyph(symbol), tip, 36, parent);
    button->setObjectName(name);
    button->setGlyph(button->glyph(), 16, true);
    // The thin material of a round arrow over the picture: a light veil on the dark field.
    button->setFill(QColor(255, 255, 255, 46), 18);
    button->setInk(QColor(255, 255, 255, 230));
    return button;
}

} // namespace

// The index is clamped into the list: 9 of 5 shots becomes 4, and an empty list gives 0. Members
// are initialised in the order they are declared, so m_shots must be declared before m_index,
// which reads its size, and m_picture before the two arrows, which take it as parent.
StudioViewer::StudioViewer(RelayStore* store, QStringList shots, int index, QWidget* parent)
    : QDialog(parent), m_pictures(new StudioPictures(store, this)), m_shots(std::move(shots)),
      m_index(std::clamp(index, 0, std::max<int>(0, int(m_shots.size()) - 1))),
      m_name(new KitLabel(QString(), Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary, this)),
      m_position(new KitLabel(QString(), Theme::font(Theme::captionSize), KitLabel::Ink::secondary, this)),
      m_save(new ZuvexButton(ZuvexButton::Kind::bordered, u"Сохранить"_s, this)),
      m_done(new ZuvexButton(ZuvexButton::Kind::primary, u"Готово"_s, this)), m_saveFailure(new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::primary, this)),
      m_picture(new ViewerPicture(this)),
      m_previous(arrow(u"chevron.left", u"Предыдущий кадр"_s, u"viewerPrevious"_s, m_picture)),
      m_next(arrow(u"chevron.right", u"Следующий кадр"_s, u"viewerNext"_s, m_picture))
{
    setObjectName(u"studioViewer"_s);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(820, 620);
    resize(1000, 760);

    m_name->setObjectName(u"viewerName"_s);
    m_name->setMaxLines(1);
    m_position->setObjectName(u"viewerPosition"_s);
    m_save->setObjectName(u"viewerSave"_s);
    m_save->setSymbol(symbolGlyph(u"square.and.arrow.down"));
    m_done->setObjectName(u"viewerDone"_s);
    m_done->setDefault(true);
    m_saveFailure->setObjectName(u"viewerSaveFailure"_s);
    m_saveFailure->hide();

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(m_name, 0, Qt::AlignVCenter);
    header->addWidget(m_position, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_save);
    header->addWidget(m_done);

    // This layout belongs to the picture widget itself, so the arrows lie on top of what it
    // paints.
    auto* arrows = new QHBoxLayout(m_picture);
    arrows->setContentsMargins(12, 12, 12, 12);
    arrows->addWidget(m_previous, 0, Qt::AlignVCenter);
    arrows->addStretch(1);
    arrows->addWidget(m_next, 0, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_saveFailure);
    layout->addWidget(m_picture, 1);

    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_save, &QPushButton::clicked, this, &StudioViewer::askSave);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { step(1); });
    // The arrow keys step even while a button has the focus; the disabled end does nothing.
    for (const auto& [key, delta] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // The init-capture makes a copy of delta, because C++17 does not let a lambda capture a
        // structured binding by its plain name.
        connect(shortcut, &QShortcut::activated, this, [this, delta = delta] { step(delta); });
    }
    // Each resize restarts the timer, so dragging the window edge leads to one new decode, 120 ms
    // after the last change.
    m_resized.setSingleShot(true);
    m_resized.setInterval(120);
    connect(&m_resized, &QTimer::timeout, this, [this] {
        // Raising the generation makes results for the old box worthless. m_decoding has to be
        // emptied as well: those late results return before they remove their path, and
        // decodeAround would skip it from then on. The old picture stays on screen until the new
        // one is ready.
        ++m_generation;
        m_decoded.clear();
        m_decoding.clear();
        decodeAround();
    });
    m_picture->onResize = [this] { m_resized.start(); };
    connect(m_pictures, &StudioPictures::arrived, this, [this](const QString& path, const QByteArray& bytes) {
        // The bytes must be in the cache first, since showCurrent reads it to enable saving and to
        // start the decode. The call to fetched comes last and moves the chain on.
        m_cache.insert(path, bytes);
        if (path == currentPath())
            showCurrent();
        else
            decodeAround();
        fetched(path);
    });
    // A shot that cannot be had also goes to fetched, so one failure does not stop the loading of
    // the others.
    connect(m_pictures, &StudioPictures::missing, this, &StudioViewer::fetched);

    showCurrent();
    // A path not yet tried reads as 0 in m_tried, so the run number must have left 0 before
    // preload compares the two.
    ++m_run;
    preload();
}

StudioViewer::~StudioViewer() = default;

bool StudioViewer::pictureShown() const
{
    // While a resize waits for its new decode, the old image may still be on screen, but this
    // gives false.
    return m_picture->showsPicture() && m_decoded.contains(currentPath());
}

bool StudioViewer::undecodable() const
{
    return m_picture->showsName();
}

QString StudioViewer::saveFailure() const
{
    // isVisibleTo asks whether the label itself is hidden, so the answer does not depend on the
    // dialog being on screen.
    return m_saveFailure->isVisibleTo(this) ? m_saveFailure->text() : QString();
}

void StudioViewer::step(int delta)
{
    const int next = m_index + delta;
    // Steps past either end are dropped, not wrapped round, so the shortcuts can call this at any
    // time.
    if (m_shots.isEmpty() || next < 0 || next >= m_shots.size() || delta == 0)
        return;
    m_index = next;
    showCurrent();
    ++m_run;
    preload();
}

void StudioViewer::showCurrent()
{
    const QString path = currentPath();
    const int count = int(m_shots.size());
    m_name->setText(studioFileName(path));
    m_position->setText(viewerPosition(m_index, count));
    // An empty list has a count of 0, so neither 0 > 0 nor 0 < -1 holds and both arrows are off.
    // They are made transparent instead of hidden and so keep their place in the layout.
    const bool back = m_index > 0;
    const bool forward = m_index < count - 1;
    m_previous->setEnabled(back);
    m_previous->setOpacity(back ? 1 : 0);
    m_next->setEnabled(forward);
    m_next->setOpacity(forward ? 1 : 0);
    // Saving needs the bytes, not a decoded image, so a shot that Qt cannot show can still be
    // saved.
    m_save->setEnabled(m_cache.contains(path));

    if (m_undecodable.contains(path))
        m_picture->setName(studioFileName(path), path);
    else if (const auto it = m_decoded.constFind(path); it != m_decoded.cend())
        m_picture->setImage(*it, path);
    else
        m_picture->setWaiting(path);
    decodeAround();
}

void StudioViewer::decodeAround()
{
    // With no room yet there is nothing to decode for; the resize that brings room starts the
    // timer, which calls this again.
    const QSize box = m_picture->pictureBox();
    if (box.isEmpty())
        return;
    QSet<QString> around;
    for (const int at : viewerFetchOrder(m_index, int(m_shots.size())))
        around.insert(m_shots.at(at));
    // Decoded images away from the shown shot are dropped to save memory. Their bytes stay in
    // m_cache, so coming back costs a decode but no new request.
    for (auto it = m_decoded.begin(); it != m_decoded.end();)
        it = around.contains(it.key()) ? std::next(it) : m_decoded.erase(it);
    for (const int at : viewerFetchOrder(m_index, int(m_shots.size()))) {
        const QString path = m_shots.at(at);
        if (!m_cache.contains(path) || m_decoded.contains(path) || m_decoding.contains(path)
            || m_undecodable.contains(path))
            continue;
        m_decoding.insert(path);
        // The callback compares this copy with the current value. If a resize has raised it from 3
        // to 4, a result carrying 3 leaves without touching m_decoding, where the path may by now
        // stand for the newer decode.
        const qint64 generation = m_generation;
        decodePictureLater(this, m_cache.value(path), box, PictureFit::fit, [this, path, generation](QImage image) {
            if (generation != m_generation)
                return;
            m_decoding.remove(path);
            if (image.isNull())
                m_undecodable.insert(path);
            else
                m_decoded.insert(path, std::move(image));
            // By now the path is in one of the two result sets, so showCurrent finds an answer and
            // does not decode it again.
            if (path == currentPath())
                showCurrent();
        });
    }
}

void StudioViewer::preload()
{
    if (!m_pictures->connected())
        return;
    // One request of a run at a time, in the order around the shown shot; each shot once a run.
    // One still on its way from an earlier run keeps what it brings, and is not asked again.
    for (const int at : viewerFetchOrder(m_index, int(m_shots.size()))) {
        const QString path = m_shots.at(at);
        // The last test stops a failed shot from being asked for again in this run; the next step
        // raises m_run and gives it another chance.
        if (m_cache.contains(path) || m_fetching.contains(path) || m_tried.value(path) == m_run)
            continue;
        m_tried.insert(path, m_run);
        m_fetching.insert(path, m_run);
        m_pictures->fetch(path);
        // One request is enough here, because fetched calls preload again when it ends.
        return;
    }
}

void StudioViewer::fetched(const QString& path)
{
    // A request of a run stepped past ends there; the newer run has its own.
    if (m_fetching.take(path) == m_run)
        preload();
}

void StudioViewer::askSave()
{
    const QString path = currentPath();
    if (!m_cache.contains(path))
        return;
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(u"viewerSaveDialog"_s);
    // open returns at once, so the dialog has to delete itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(studioSaveName(path));
    // The path is copied now, so the file gets the shot the dialog was opened for.
    connect(dialog, &QFileDialog::fileSelected, this, [this, path](const QString& file) { write(path, file); });
    dialog->open();
}

bool StudioViewer::saveTo(const QString& file)
{
    return write(currentPath(), file);
}

bool StudioViewer::write(const QString& path, const QString& file)
{
    const auto it = m_cache.constFind(path);
    // Missing bytes or an empty file name give false and leave the failure line as it was.
    if (it == m_cache.cend() || file.isEmpty())
        return false;
    // The file appears whole or not at all; a failure says why.
    QSaveFile out(file);
    // The commit is reached only if the file opened and every byte was taken. Otherwise QSaveFile
    // discards its temporary file and an existing file under that name keeps its content.
    const bool saved = out.open(QIODevice::WriteOnly) && out.write(*it) == it->size() && out.commit();
    // This runs after a success too, where the empty value clears the message of an earlier
    // failure.
    showFailure(m_saveFailure, saved ? std::nullopt
                                     : std::optional(u"Не удалось сохранить картинку: "_s + out.errorString()));
    return saved;
}

} // namespace zuvex
