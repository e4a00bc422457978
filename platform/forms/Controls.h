#pragma once
// Small controls with the members the program's windows use: the slider, the
// status bar with panels by number and key, the toolbar with buttons by key,
// the image list and the progress bar. Events are signals.
#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QString>
#include <QToolBar>
#include <optional>

namespace forms {

// ---- Slider ---------------------------------------------------------------------------
// A vertical slider has its minimum at the top, as the program's sliders are
// read (the top end of a vertical slider is its Min).
class Slider : public QSlider
{
    Q_OBJECT
public:
    explicit Slider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Value() const { return value(); }
    int SmallChange() const { return singleStep(); }
    int LargeChange() const { return pageStep(); }
    void setMin(int v) { setMinimum(v); }
    void setMax(int v) { setMaximum(v); }
    void setSmallChange(int v) { setSingleStep(v); }
    void setLargeChange(int v) { setPageStep(v); }
    void setOrientationVb(Qt::Orientation o);

signals:
    // The user moved the slider (dragging, keys, clicks); the value is already the new one.
    void Scroll();
    // The value changed, by the user or by code (setValue raises only this).
    void Change();

private:
    bool userAction_ = false;
};

// ---- Status bar -----------------------------------------------------------------------
enum PanelAutoSize : int { sbrNoAutoSize = 0, sbrSpring = 1, sbrContents = 2 };

class StatusPanel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusPanel(const QString &key, QWidget *parent = nullptr);
    QString Key() const { return key_; }
    QString Text() const { return text(); }
    bool Visible() const { return !isHidden(); }
    int AutoSize() const { return autoSize_; }
    void setAutoSize(int mode);
    // Width in twips (a panel with no auto size keeps it).
    double Width() const;
    void setWidthTwips(double twips);

private:
    QString key_;
    int autoSize_ = sbrNoAutoSize;
};

class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);
    // Adds a panel at the end (its index is the count after adding).
    StatusPanel *addPanel(const QString &key = QString(), const QString &text = QString(),
                          int autoSize = sbrNoAutoSize);
    // Panel by 1-based index or by key; nullptr when there is none.
    StatusPanel *Panels(int index) const;
    StatusPanel *Panels(const QString &key) const;
    int PanelCount() const { return int(panels_.size()); }

private:
    QList<StatusPanel *> panels_;
};

// Holds a status-bar label in a place of its own, which the bar lays out in
// the label's stead. A label's new text always asks its parent for a new
// layout; here that request ends at the slot, which passes it on to the bar
// (and so to the window under it) only when the label's size hints, limits or
// policy have changed. A text that fits the same hints repaints the label
// alone, and nothing on screen moves. Hiding or showing the label hides or
// shows its slot, so the bar closes or opens the gap as it would for the label.
class PanelSlot : public QWidget
{
    Q_OBJECT
public:
    // Reparents the label into a new slot; add the slot to the bar.
    explicit PanelSlot(QLabel *label, QWidget *parent = nullptr);
    QLabel *label() const { return label_; }
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return minHint_; }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Takes the label's hints, limits and policy; true when any of them changed.
    bool takeLabelShape();
    // What the hints of a label showing one line of plain text follow: its
    // text's size in its font and its fixed furniture. Empty for any other label.
    struct Measure
    {
        QSize text;
        QFont font;
        QMargins margins;
        int margin = 0, indent = 0, frameWidth = 0;
        Qt::Alignment alignment;
        bool operator==(const Measure &o) const;
    };
    std::optional<Measure> measure() const;

    QLabel *label_;
    QSize hint_;
    QSize minHint_;
    std::optional<Measure> measured_;   // the measure the hints were taken at
};

// ---- Image list -----------------------------------------------------------------------
class ImageList : public QObject
{
    Q_OBJECT
public:
    explicit ImageList(QObject *parent = nullptr, int imageWidth = 16, int imageHeight = 16);
    // Adds an image under a key; its index (1-based) is the count after adding.
    int Add(const QString &key, const QIcon &icon);
    QIcon ListImages(const QString &key) const;
    QIcon ListImages(int index) const;
    QPixmap Picture(const QString &key) const;
    bool contains(const QString &key) const { return keys_.contains(key); }
    int Count() const { return int(icons_.size()); }
    QStringList Keys() const { return keys_; }
    int ImageWidth() const { return w_; }
    int ImageHeight() const { return h_; }

private:
    QStringList keys_;
    QList<QIcon> icons_;
    int w_, h_;
};

// ---- Toolbar --------------------------------------------------------------------------
enum ButtonStyle : int { tbrDefault = 0, tbrCheck = 1, tbrButtonGroup = 2, tbrSeparator = 3, tbrPlaceholder = 4 };
enum ButtonValue : int { tbrUnpressed = 0, tbrPressed = 1 };

class ToolbarButton : public QAction
{
    Q_OBJECT
public:
    ToolbarButton(const QString &key, QObject *parent);
    QString Key() const { return key_; }
    int Style() const { return style_; }
    void setStyle(int style);
    int Value() const { return isChecked() ? tbrPressed : tbrUnpressed; }
    void setValue(int v) { setChecked(v != tbrUnpressed); }
    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString &t) { setToolTip(t); }
    QString Image() const { return image_; }
    void setImageKey(const QString &key) { image_ = key; }

private:
    QString key_;
    QString image_;
    int style_ = tbrDefault;
};

class Toolbar : public QToolBar
{
    Q_OBJECT
public:
    explicit Toolbar(QWidget *parent = nullptr);
    void setImageList(ImageList *images) { images_ = images; }
    // Adds a button (a check button keeps its pressed state; a click toggles it
    // before ButtonClick is raised). image: a key of the image list.
    ToolbarButton *addButton(const QString &key, const QString &caption = QString(),
                             int style = tbrDefault, const QString &image = QString(),
                             const QString &toolTip = QString());
    void addSeparatorButton();
    ToolbarButton *Buttons(const QString &key) const { return buttons_.value(key); }
    ToolbarButton *Buttons(int index) const;   // 1-based, in order of adding
    int ButtonCount() const { return int(order_.size()); }

signals:
    void ButtonClick(forms::ToolbarButton *Button);

private:
    ImageList *images_ = nullptr;
    QMap<QString, ToolbarButton *> buttons_;
    QList<ToolbarButton *> order_;
};

// ---- Progress bar ---------------------------------------------------------------------
class ProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Value() const { return value(); }
    void setMin(int v) { setMinimum(v); }
    void setMax(int v) { setMaximum(v); }
    // A value outside Min..Max is a run-time error (380), as the control refuses it.
    void setValueVb(int v);
};

} // namespace forms
