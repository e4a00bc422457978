#pragma once
// The program's help: short HTML pages in the folder "help" beside the help
// file's name, shown in one help window with a contents list, a search and the
// page itself. The common dialog's ShowHelp comes here.
#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace desktop {

// Help commands as the common dialog passes them.
enum HelpCommandKind : int {
    HelpContext = 0x1,        // the page whose context number is `context`
    HelpQuit = 0x2,           // closes the help window
    HelpContents = 0x3,       // the contents page
    HelpKey = 0x101,          // the first page whose title or text holds `key`
    HelpPartialKey = 0x105,   // the search, with `key` (may be empty) typed in
};

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // folder: where the pages are (index.html is the contents page).
    explicit HelpWindow(const QString &folder, QWidget *parent = nullptr);

    QString Folder() const { return folder_; }
    // Shows the page (file name within the folder); false when it is not there.
    bool ShowPage(const QString &fileName);
    // Lists in the result list the pages whose title or text holds the words of
    // text (all of them, case ignored); returns their file names.
    QStringList Search(const QString &text);
    QString CurrentPage() const { return current_; }

    QLineEdit *txtSearch = nullptr;
    QListWidget *lstTopics = nullptr;
    QTextBrowser *txtPage = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    struct Page { QString file, title, text; };
    void loadPages();
    void showTopics(const QList<Page> &pages);
    QString folder_;
    QString current_;
    QList<Page> pages_;
};

// The help folder of a help file name: "help" beside it (a bare name resolves
// in the program folder, whatever folder a file dialog made current).
QString HelpFolder(const QString &helpFile);
// Runs a help command on the one help window (made on first use). Returns
// false when the help pages cannot be found.
bool ShowHelp(const QString &helpFile, int command, const QString &key = QString(), int context = 0);
// The open help window, or nullptr.
HelpWindow *CurrentHelpWindow();

} // namespace desktop
