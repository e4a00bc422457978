#include "platform/forms/Controls.h"

#include "platform/forms/Forms.h"
#include "platform/vb/vb.h"

#include <QEvent>
#include <QMovie>
#include <QPicture>
#include <QTextDocument>

namespace forms {

// ---- Slider ---------------------------------------------------------------------------

Slider::Slider(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent)
{
    setOrientationVb(orientation);
    setTickPosition(QSlider::TicksBelow);
    // Every user movement passes through an action before the value is set;
    // a value set by code does not.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
        userAction_ = true;
        QMetaObject::invokeMethod(this, [this] { userAction_ = false; }, Qt::QueuedConnection);
    });
    connect(this, &QSlider::valueChanged, this, [this](int) {
        const bool user = userAction_;
        userAction_ = false;
        if (user)
            emit Scroll();
        emit Change();
    });
}

void Slider::setOrientationVb(Qt::Orientation o)
{
    setOrientation(o);
    setInvertedAppearance(o == Qt::Vertical);
    setInvertedControls(o == Qt::Vertical);
}

// ---- Status bar -----------------------------------------------------------------------

StatusPanel::StatusPanel(const QString &key, QWidget *parent) : QLabel(parent), key_(key)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
}

void StatusPanel::setAutoSize(int mode)
{
    autoSize_ = mode;
    if (mode == sbrContents) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else if (mode == sbrSpring) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
}

double StatusPanel::Width() const
{
    return PixelsToTwipsX(width());
}

void StatusPanel::setWidthTwips(double twips)
{
    const int px = TwipsToPixelsX(twips);
    if (autoSize_ == sbrNoAutoSize)
        setFixedWidth(px);
    else
        setMinimumWidth(px);
}

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

StatusPanel *StatusBar::addPanel(const QString &key, const QString &text, int autoSize)
{
    auto *p = new StatusPanel(key, this);
    p->setObjectName(key.isEmpty() ? QStringLiteral("Panel%1").arg(panels_.size() + 1) : key);
    p->setText(text);
    p->setAutoSize(autoSize);
    addPermanentWidget(p, autoSize == sbrSpring ? 1 : 0);
    panels_ << p;
    return p;
}

StatusPanel *StatusBar::Panels(int index) const
{
    return index >= 1 && index <= panels_.size() ? panels_.at(index - 1) : nullptr;
}

StatusPanel *StatusBar::Panels(const QString &key) const
{
    for (StatusPanel *p : panels_)
        if (p->Key().compare(key, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

PanelSlot::PanelSlot(QLabel *label, QWidget *parent) : QWidget(parent), label_(label)
{
    const bool hidden = label->isHidden() && label->testAttribute(Qt::WA_WState_ExplicitShowHide);
    label->setParent(this);
    setVisible(!hidden);
    takeLabelShape();
    measured_ = measure();
    label->installEventFilter(this);
}

bool PanelSlot::takeLabelShape()
{
    const QSize hint = label_->sizeHint();
    const QSize minHint = label_->minimumSizeHint();
    const bool changed = hint != hint_ || minHint != minHint_ || label_->minimumSize() != minimumSize()
                         || label_->maximumSize() != maximumSize() || label_->sizePolicy() != sizePolicy();
    if (changed) {
        hint_ = hint;
        minHint_ = minHint;
        setMinimumSize(label_->minimumSize());
        setMaximumSize(label_->maximumSize());
        setSizePolicy(label_->sizePolicy());
    }
    return changed;
}

bool PanelSlot::Measure::operator==(const Measure &o) const
{
    return text == o.text && font == o.font && font.resolveMask() == o.font.resolveMask() && margins == o.margins
           && margin == o.margin && indent == o.indent && frameWidth == o.frameWidth && alignment == o.alignment;
}

std::optional<PanelSlot::Measure> PanelSlot::measure() const
{
    const QString text = label_->text();
    // The label measures such a text three times for its hints, each time
    // its one line's size; anything that may wrap, break, hide a mnemonic or
    // be markup is left to the label.
    const Qt::TextFormat format = label_->textFormat();
    if (label_->wordWrap() || !label_->pixmap().isNull() || !label_->picture().isNull() || label_->movie()
        || format == Qt::RichText || format == Qt::MarkdownText
        || (format == Qt::AutoText && Qt::mightBeRichText(text)) || text.contains(QLatin1Char('&'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\t')) || text.contains(QChar::LineSeparator)
        || (!text.isEmpty() && text.back().isSpace()))
        return std::nullopt;
    Measure m;
    m.font = label_->font();
    m.text = label_->fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text).size();
    m.margins = label_->contentsMargins();
    m.margin = label_->margin();
    m.indent = label_->indent();
    m.frameWidth = label_->frameWidth();
    m.alignment = label_->alignment();
    return m;
}

bool PanelSlot::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::LayoutRequest: {
        // The label's request for a new layout, posted here because the slot
        // has none. A text of the same size as the last, all else alike, has
        // the same hints: the label is not asked to work them out again.
        std::optional<Measure> now = measure();
        if (now && measured_ && *now == *measured_ && label_->minimumSize() == minimumSize()
            && label_->maximumSize() == maximumSize() && label_->sizePolicy() == sizePolicy())
            return true;
        if (takeLabelShape())
            updateGeometry();
        measured_ = std::move(now);
        return true;
    }
    case QEvent::Polish:
    case QEvent::Show:
        // A label's request is not posted while the slot is hidden, and its
        // style and font become final only when it is polished.
        label_->ensurePolished();
        if (takeLabelShape())
            updateGeometry();
        measured_ = measure();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

bool PanelSlot::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == label_) {
        if (e->type() == QEvent::HideToParent)
            hide();
        else if (e->type() == QEvent::ShowToParent)
            show();
    }
    return QWidget::eventFilter(watched, e);
}

void PanelSlot::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    label_->setGeometry(rect());
}

// ---- Image list -----------------------------------------------------------------------

ImageList::ImageList(QObject *parent, int imageWidth, int imageHeight)
    : QObject(parent), w_(imageWidth), h_(imageHeight)
{
}

int ImageList::Add(const QString &key, const QIcon &icon)
{
    keys_ << key;
    icons_ << icon;
    return int(icons_.size());
}

QIcon ImageList::ListImages(const QString &key) const
{
    const int i = keys_.indexOf(key);
    return i >= 0 ? icons_.at(i) : QIcon();
}

QIcon ImageList::ListImages(int index) const
{
    return index >= 1 && index <= icons_.size() ? icons_.at(index - 1) : QIcon();
}

QPixmap ImageList::Picture(const QString &key) const
{
    return ListImages(key).pixmap(w_, h_);
}

// ---- Toolbar --------------------------------------------------------------------------

ToolbarButton::ToolbarButton(const QString &key, QObject *parent) : QAction(parent), key_(key)
{
    setObjectName(key);
}

void ToolbarButton::setStyle(int style)
{
    style_ = style;
    setCheckable(style == tbrCheck || style == tbrButtonGroup);
    setSeparator(style == tbrSeparator);
}

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
}

ToolbarButton *Toolbar::addButton(const QString &key, const QString &caption, int style,
                                  const QString &image, const QString &toolTip)
{
    auto *b = new ToolbarButton(key, this);
    b->setText(caption);
    b->setStyle(style);
    b->setImageKey(image);
    if (images_ && !image.isEmpty())
        b->setIcon(images_->ListImages(image));
    if (!toolTip.isEmpty())
        b->setToolTip(toolTip);
    addAction(b);
    // QAction toggles a check button before triggered, so the handler sees the new state.
    connect(b, &QAction::triggered, this, [this, b] { emit ButtonClick(b); });
    if (!key.isEmpty())
        buttons_.insert(key, b);
    order_ << b;
    return b;
}

void Toolbar::addSeparatorButton()
{
    addSeparator();
}

ToolbarButton *Toolbar::Buttons(int index) const
{
    return index >= 1 && index <= order_.size() ? order_.at(index - 1) : nullptr;
}

// ---- Progress bar ---------------------------------------------------------------------

ProgressBar::ProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

void ProgressBar::setValueVb(int v)
{
    if (v < minimum() || v > maximum())
        vb::Raise(380, QStringLiteral("Valore della proprietà non valido."));
    setValue(v);
}

} // namespace forms
