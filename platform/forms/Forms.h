#pragma once
// The form registry and the form base.
//
// A form is a widget class with Q_OBJECT. Referring to it through
// Forms::get<F>() creates it the first time (objectName = the class name) and
// runs its Form_Load(), as a form is loaded implicitly on first use;
// Forms::unload<F>() runs Form_Unload(bool &cancel) and deletes it unless the
// form cancels. Either method may be absent from a form. Loaded forms are also
// reachable by name, and their members by name through the meta-object system
// (slots or Q_INVOKABLE methods).
#include "platform/forms/Screen.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <typeindex>
#include <utility>

class QMdiArea;
class QMdiSubWindow;

namespace forms {

// Show styles.
enum FormShowConstants : int { vbModeless = 0, vbModal = 1 };

class Forms
{
public:
    // The loaded form F, loading it (constructor, then Form_Load) when needed.
    template <class F>
    static F *get()
    {
        static_assert(QtPrivate::HasQ_OBJECT_Macro<F>::Value,
                      "a form needs Q_OBJECT: its class name is its name");
        if (QWidget *w = entry(typeid(F)))
            return static_cast<F *>(w);
        F *f = new F();
        std::function<bool()> unloadFn = [f]() {
            bool cancel = false;
            if constexpr (requires(F &x, bool &c) { x.Form_Unload(c); })
                f->Form_Unload(cancel);
            else if constexpr (requires(F &x) { x.Form_Unload(); })
                f->Form_Unload();
            return !cancel;
        };
        add(typeid(F), f, F::staticMetaObject.className(), std::move(unloadFn));
        if constexpr (requires(F &x) { x.Form_Load(); }) {
            try {
                f->Form_Load();
            } catch (...) {
                // A load that fails leaves no half-made form behind.
                discard(f);
                throw;
            }
        }
        return f;
    }

    // The loaded form F, or nullptr (never loads it).
    template <class F>
    static F *find()
    {
        return static_cast<F *>(entry(typeid(F)));
    }

    template <class F>
    static bool isLoaded()
    {
        return entry(typeid(F)) != nullptr;
    }

    // Runs Form_Unload and deletes the form; false when the form cancelled.
    // Nothing (true) when it is not loaded.
    template <class F>
    static bool unload()
    {
        QWidget *w = entry(typeid(F));
        return w ? unload(w) : true;
    }

    // The same for any loaded form (also by the close box of its window).
    static bool unload(QWidget *form);

    // A loaded form by its name ("frmDatiSal"), or nullptr.
    static QWidget *byName(const QString &name);
    // Names of the loaded forms, in load order.
    static QStringList names();
    static QList<QWidget *> loaded();
    static bool isLoaded(const QString &name) { return byName(name) != nullptr; }

    // Calls a member of a form by name (a slot or Q_INVOKABLE method without
    // arguments, or with the given ones). False when the form has no such member.
    static bool call(QWidget *form, const char *member, QVariantList args = {},
                     QVariant *result = nullptr);
    // A property of a form or of one of its controls by name: "Picture1.Visible".
    static QVariant property(QWidget *form, const QString &path);

    // The MDI area of the main window: forms shown as MDI children go there.
    static void setMdiArea(QMdiArea *area);
    static QMdiArea *mdiArea();
    // The active MDI child form, or nullptr.
    static QWidget *activeMdiChild();

private:
    static QWidget *entry(std::type_index type);
    static void add(std::type_index type, QWidget *form, const char *name,
                    std::function<bool()> unloadFn);
    static void discard(QWidget *form);
};

// Shows a form: modeless (an MDI child goes into the MDI area when there is
// one) or modal (returns when it is hidden, closed or unloaded).
void Show(QWidget *form, int style = vbModeless, QWidget *owner = nullptr);
// Marks a form as an MDI child (shown inside the main window's MDI area).
void setMDIChild(QWidget *form, bool on = true);
bool isMDIChild(QWidget *form);
// The window that moves for a form: its MDI sub-window, or the form itself.
QWidget *frameOf(QWidget *form);
// The room a window's frame may take: its MDI area, or its screen's available
// part; empty when it has neither yet.
QRect roomOf(QWidget *frame);

// A form widget with its geometry in twips and its Caption. (Closing the window
// of any registered form unloads it through the registry.) Forms may also derive from QWidget
// or QDialog directly; this base is for those that want the helpers.
class Form : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
public:
    explicit Form(QWidget *parent = nullptr);

    QString Name() const { return objectName(); }
    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // Outer geometry in twips (of the MDI sub-window for an MDI child).
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top, double width = -1, double height = -1);
    // Client area in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);

    void Show(int style = vbModeless) { forms::Show(this, style); }
    void Hide() { frameOf(this)->hide(); }

    // 0 normal, 1 minimized, 2 maximized.
    int WindowState() const;
    void setWindowState(int state);

private:
    int mousePointer_ = 0;
};

} // namespace forms
