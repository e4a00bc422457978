/*
 * Shows a folder of HTML pages in one window, with a search box and topic list on the left and the
 * page on the right. ShowHelp finds the folder, makes or reuses the window held in g_help, and
 * turns the command into calls of ShowPage and Search. The pages are read into pages_ once, when
 * the window is made; list and search work from that copy, while ShowPage loads the file itself. A
 * picked topic or a followed relative link ends in ShowPage. HelpPage and HelpLinkAccessible work
 * as a pair to tell a screen reader which link Tab has reached.
 */
#include "platform/desktop/HelpWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace desktop {

namespace {
// Becomes null by itself when the window is destroyed, which closing it brings about
// (WA_DeleteOnClose).
QPointer<HelpWindow> g_help;

class HelpPage;

// The link that holds the keyboard inside a help page, as a screen reader
// meets it: a link named by its text whose press follows it. A link has no
// widget of its own (as a cell of a table has none): the page keeps one
// interface and points it at the link that Tab reached.
class HelpLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit HelpLinkAccessible(HelpPage *page);

    // Must run before the focus event is sent, since a screen reader asks for the name in answer
    // to that event.
    void reach(const QString &text, const QString &href)
    {
        text_ = text;
        href_ = href;
    }

    bool isValid() const override;
    // There is no QObject behind a link, so window, parent and rectangle are all worked out from
    // the page.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return text_;
        if (t == QAccessible::Value)
            return href_;
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The action interface is the second base class, so its address differs from this; without
        // the cast the caller would get a pointer to the wrong base.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // A screen reader may still hold the interface when the page is gone: the pointer is then
    // null, isValid() turns false and the other methods answer with empty values.
    QPointer<HelpPage> page_;
    QString text_, href_;
};

// Tab moves from link to link inside the page: a screen reader hears the link
// reached, as it hears a control that takes the focus, and Enter or Space
// follows it.
class HelpPage : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    // Qt drops an interface together with its QObject, but the link's interface has none, so the
    // page must remove it here.
    ~HelpPage() override
    {
        if (linkId_)
            QAccessible::deleteAccessibleInterface(linkId_);
    }

    // The address of the link the keyboard is on, or nothing.
    QString focusedHref() const
    {
        // Tab marks a link by selecting it, so the selection is the only record of where the
        // keyboard is. A selection made with the mouse counts too if it begins inside a link.
        const QTextCursor now = textCursor();
        if (!now.hasSelection())
            return QString();
        // charFormat() describes the character before the cursor. For a link selected from 10 to
        // 15 the probe stands at 11 and reads character 10; at 10 it would read the one ahead of
        // the link. A separate cursor leaves the visible selection alone.
        QTextCursor first(document());
        first.setPosition(now.selectionStart() + 1);   // the format of the selection's first character
        const QTextCharFormat f = first.charFormat();
        return f.isAnchor() ? f.anchorHref() : QString();
    }

    // Sends the browser's own click signal, so Enter, Space and a screen reader's press take the
    // same path as the mouse, to the handler connected in HelpWindow's constructor.
    void follow()
    {
        const QString href = focusedHref();
        if (!href.isEmpty())
            emit anchorClicked(QUrl(href));
    }

protected:
    // The base class does the moving; this only compares the selection before and after. A true
    // result alone is not enough, because it also comes back when the focus goes on to another
    // widget and no link was reached.
    bool focusNextPrevChild(bool next) override
    {
        const QTextCursor before = textCursor();
        const bool moved = QTextBrowser::focusNextPrevChild(next);
        const QTextCursor now = textCursor();
        if (moved && now.hasSelection()
            && (now.selectionStart() != before.selectionStart() || now.selectionEnd() != before.selectionEnd())) {
            // The description is set before its event goes out, so that a reader asking at once
            // gets the new text. The page reports its own changes first, and the link's focus
            // event comes last.
            setAccessibleDescription(QStringLiteral("Collegamento: ") + now.selectedText());
            QAccessibleEvent description(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&description);
            QAccessibleTextCursorEvent caret(this, now.selectionStart());
            QAccessible::updateAccessibility(&caret);
            QAccessibleTextSelectionEvent selection(this, now.selectionStart(), now.selectionEnd());
            QAccessible::updateAccessibility(&selection);
            tellLink(now.selectedText());
        }
        return moved;
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        const int key = e->key();
        // Enter on the number pad arrives with KeypadModifier, which is masked out so that it
        // works like Return. With any other modifier, or with no link selected, the key goes to
        // the browser, where Space scrolls the page.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !focusedHref().isEmpty()) {
            e->accept();
            follow();
            return;
        }
        QTextBrowser::keyPressEvent(e);
    }

private:
    void tellLink(const QString &text)
    {
        if (!QAccessible::isActive())
            return;
        // One interface serves all links of the page and is registered at the first one reached.
        // The second test covers an id that Qt no longer knows, for which a new interface is made.
        if (!linkId_ || !QAccessible::accessibleInterface(linkId_))
            linkId_ = QAccessible::registerAccessibleInterface(new HelpLinkAccessible(this));
        auto *link = static_cast<HelpLinkAccessible *>(QAccessible::accessibleInterface(linkId_));
        link->reach(text, focusedHref());
        QAccessibleEvent focus(link, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }

    // 0 until the first link is announced. Qt's accessibility cache owns the interface; the page
    // keeps only its id.
    QAccessible::Id linkId_ = 0;
};

// The members below call into HelpPage, so they can be defined only after that class is complete.
HelpLinkAccessible::HelpLinkAccessible(HelpPage *page) : page_(page) {}

bool HelpLinkAccessible::isValid() const
{
    return page_;
}

QWindow *HelpLinkAccessible::window() const
{
    return page_ ? page_->window()->windowHandle() : nullptr;
}

QAccessibleInterface *HelpLinkAccessible::parent() const
{
    return page_ ? QAccessible::queryAccessibleInterface(page_.data()) : nullptr;
}

// Joins the cursor rectangles at both ends of the selection and moves the result from viewport to
// screen coordinates. A link that starts at x 300 on one line and ends at x 40 on the next gives a
// box from 40 to 300 over both lines.
QRect HelpLinkAccessible::rect() const
{
    if (!page_)
        return QRect();
    const QTextCursor now = page_->textCursor();
    QTextCursor start(page_->document()), end(page_->document());
    start.setPosition(now.selectionStart());
    end.setPosition(now.selectionEnd());
    const QRect r = page_->cursorRect(start).united(page_->cursorRect(end));
    return QRect(page_->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State HelpLinkAccessible::state() const
{
    QAccessible::State s;
    s.focusable = true;
    // The link itself can't hold the focus, so it counts as focused while its page does.
    s.focused = page_ && page_->hasFocus();
    s.linked = true;
    return s;
}

// The link followed is the one selected at the time of the press, read afresh by follow(), and not
// the stored href_.
void HelpLinkAccessible::doAction(const QString &name)
{
    if (name == pressAction() && page_)
        page_->follow();
}

// A window of its own, not a pane: read as one.
QAccessibleInterface *helpWindowAccessible(const QString &className, QObject *object)
{
    // Qt asks with the class names of an object's hierarchy, so the full name with its namespace
    // must match. A null answer leaves the object to Qt's other factories.
    if (className == QLatin1String("desktop::HelpWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

// A file that can't be opened gives an empty text; loadPages then still lists it, under its file
// name.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}
} // namespace

HelpWindow::HelpWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window), folder_(folder)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Guida Veloxia"));
    resize(760, 520);

    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(QStringLiteral("Cerca nella guida..."));
    txtSearch->setClearButtonEnabled(true);
    txtSearch->setAccessibleName(QStringLiteral("Cerca nella guida"));
    lstTopics = new QListWidget(this);
    lstTopics->setObjectName(QStringLiteral("lstTopics"));
    lstTopics->setAccessibleName(QStringLiteral("Argomenti"));
    // A static initialiser runs once per process, so a second help window does not install the
    // factory again.
    static const bool roles = [] {
        QAccessible::installFactory(helpWindowAccessible);
        return true;
    }();
    (void)roles;
    txtPage = new HelpPage(this);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setAccessibleName(QStringLiteral("Pagina della guida"));
    // Left on, the browser would load a link by itself, and current_ and the topic list would not
    // follow.
    txtPage->setOpenLinks(false);

    auto *left = new QWidget(this);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    auto *lbl = new QLabel(QStringLiteral("Argomenti"), left);
    lbl->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lv->addWidget(txtSearch);
    lv->addWidget(lbl);
    lv->addWidget(lstTopics, 1);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(txtPage);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 540});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(split);

    loadPages();
    showTopics(pages_);
    // The topic list as wide as its longest title, so none is cut short.
    int widest = 0;
    for (const Page &p : pages_)
        widest = std::max(widest, lstTopics->fontMetrics().horizontalAdvance(p.title));
    // Adds to the title what the list draws around it: the frame on both sides, room for the
    // scroll bar, the item's text margin on both sides and 8 pixels to spare.
    const int listW = widest + 2 * lstTopics->frameWidth() + lstTopics->verticalScrollBar()->sizeHint().width()
                      + 2 * (lstTopics->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstTopics) + 1)
                      + 8;
    const int leftW = std::max(220, listW);
    split->setSizes({leftW, 540});
    // The 12 is the layout's left and right margin of 6 each. A listW of 300 gives 300 + 540 + 12
    // = 852 pixels plus the splitter handle, so a wide list does not narrow the page.
    resize(std::max(760, leftW + 540 + 12 + split->handleWidth()), 520);

    // Also runs when ShowHelp fills the box for HelpPartialKey. Blanks alone count as no search
    // and bring the full list back.
    connect(txtSearch, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.trimmed().isEmpty())
            showTopics(pages_);
        else
            Search(t);
    });
    // The item is null when the list loses its current row; the page shown then stays.
    connect(lstTopics, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            ShowPage(item->data(Qt::UserRole).toString());
    });
    // The link's path is cut to its file name, so "../other/topic3.html" is looked up as
    // topic3.html in the help folder.
    connect(txtPage, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Only our own pages open here; nothing outside the help folder is followed.
        if (url.isRelative() && !url.path().isEmpty())
            ShowPage(QFileInfo(url.path()).fileName());
    });
}

void HelpWindow::keyPressEvent(QKeyEvent *e)
{
    // Escape closes the help, wherever the focus is in it.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void HelpWindow::loadPages()
{
    pages_.clear();
    QDir dir(folder_);
    const QStringList files = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // The shortest match ends at the first closing tag, and the dot also matches line breaks, so a
    // title may run over several lines.
    static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    for (const QString &f : files) {
        const QString html = readText(dir.filePath(f));
        // The page goes through a document to get its plain text, so that a search finds words the
        // reader sees and not tag names.
        QTextDocument doc;
        doc.setHtml(html);
        Page p{f, titleRe.match(html).captured(1).trimmed(), doc.toPlainText()};
        if (p.title.isEmpty())
            p.title = QFileInfo(f).completeBaseName();
        // The contents page leads the list.
        if (f == QLatin1String("index.html"))
            pages_.prepend(p);
        else
            pages_.append(p);
    }
}

// Signals are blocked while the list is refilled; otherwise selecting the row of the current page
// would call ShowPage for each letter typed in the search.
void HelpWindow::showTopics(const QList<Page> &pages)
{
    const QSignalBlocker block(lstTopics);
    lstTopics->clear();
    for (const Page &p : pages) {
        auto *item = new QListWidgetItem(p.title, lstTopics);
        // The file name travels with the row, because the handler for a picked topic needs it and
        // titles need not be unique.
        item->setData(Qt::UserRole, p.file);
        if (p.file == current_)
            lstTopics->setCurrentItem(item);
    }
}

// Folders in the name are dropped, so only files directly in the help folder can be shown. On
// false, nothing has changed: the old page and current_ remain.
bool HelpWindow::ShowPage(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const QString path = QDir(folder_).filePath(name);
    if (name.isEmpty() || !QFileInfo::exists(path))
        return false;
    txtPage->setSearchPaths({folder_});
    txtPage->setSource(QUrl::fromLocalFile(path));
    current_ = name;
    // Without the block, setting the row would fire currentItemChanged and call this method again.
    const QSignalBlocker block(lstTopics);
    for (int i = 0; i < lstTopics->count(); ++i) {
        if (lstTopics->item(i)->data(Qt::UserRole).toString() == name)
            lstTopics->setCurrentRow(i);
    }
    return true;
}

// A word may be found in the title and the next one in the text, and parts of words count. With no
// words at all, each page passes. The result keeps the order of pages_, so index.html comes first
// if it matches.
QStringList HelpWindow::Search(const QString &text)
{
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Page> found;
    QStringList names;
    for (const Page &p : pages_) {
        bool all = true;
        for (const QString &w : words) {
            if (!p.title.contains(w, Qt::CaseInsensitive) && !p.text.contains(w, Qt::CaseInsensitive)) {
                all = false;
                break;
            }
        }
        if (all) {
            found.append(p);
            names.append(p.file);
        }
    }
    showTopics(found);
    return names;
}

// Only the folder part of the name matters. "/opt/app/manual.hlp" gives "/opt/app/help", while
// "docs/manual.hlp" gives "docs/help" under the program folder. An empty name stands for the
// default one in the program folder.
QString HelpFolder(const QString &helpFile)
{
    const QFileInfo fi(helpFile.isEmpty() ? QStringLiteral("Veloxia.hlp") : helpFile);
    const QString folder = fi.isAbsolute() ? fi.absolutePath()
                                           : QDir(QCoreApplication::applicationDirPath()).filePath(fi.path());
    return QDir::cleanPath(QDir(folder).filePath(QStringLiteral("help")));
}

HelpWindow *CurrentHelpWindow()
{
    return g_help.data();
}

bool ShowHelp(const QString &helpFile, int command, const QString &key, int context)
{
    // Handled before the folder is looked for, so closing works even if the pages are gone.
    if (command == HelpQuit) {
        if (g_help)
            g_help->close();
        // close() only schedules the deletion for the event loop; deleting here ends the window at
        // once. If there is none, deleting null does nothing.
        delete g_help.data();
        return true;
    }
    const QString folder = HelpFolder(helpFile);
    // The contents page is what the commands below fall back on, so without it no window is
    // opened.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("index.html"))))
        return false;
    // A window reads its pages once, for one folder, so another folder needs a new window.
    if (g_help && g_help->Folder() != folder)
        delete g_help.data();
    if (!g_help) {
        g_help = new HelpWindow(folder);
        g_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    HelpWindow *w = g_help;
    switch (command) {
    case HelpPartialKey:
        w->ShowPage(QStringLiteral("index.html"));
        // The text change runs the search through the box's own signal, so Search is not called
        // here.
        w->txtSearch->setText(key);
        w->txtSearch->setFocus();
        break;
    case HelpKey: {
        // Search also narrows the topic list to the hits; the first hit is shown, or the contents
        // page if there is none.
        const QStringList hits = w->Search(key);
        w->ShowPage(hits.isEmpty() ? QStringLiteral("index.html") : hits.first());
        break;
    }
    // Context 12 asks for topic12.html; a number without a page leads to the contents page.
    case HelpContext: {
        // Context pages are named topic<number>.html.
        if (!w->ShowPage(QStringLiteral("topic%1.html").arg(context)))
            w->ShowPage(QStringLiteral("index.html"));
        break;
    }
    // HelpContents lands here, as does any command not listed above.
    default:
        w->ShowPage(QStringLiteral("index.html"));
        break;
    }
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

} // namespace desktop
