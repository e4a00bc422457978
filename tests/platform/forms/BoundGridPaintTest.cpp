// The grid paints its plain one-line cells with text layouts of its own, kept
// between paints: every pixel must be the one the style's item painting gives,
// for texts that fit and texts cut short, every alignment, empty cells, the
// current and selected cells, a bold font, a painter already clipped, and a
// text shown again at another width.
#include "platform/forms/BoundGrid.h"
#include "platform/forms/BoundGridPaint.h"
#include "platform/vb/vb.h"
#include "tests/support/SampleDb.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;

namespace {

// Paints every cell both ways on two images and counts the cells painted the
// grid's own way.
class Twin : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable int plain = 0;
    mutable int cells = 0;
    mutable QImage *ours = nullptr, *styles = nullptr;
    mutable QRegion clip;

    void paint(QPainter *, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        ++cells;
        QPainter a(ours);
        QPainter b(styles);
        if (!clip.isEmpty()) {
            a.setClipRegion(clip);
            b.setClipRegion(clip);
        }
        if (PaintPlainCell(&a, opt))
            ++plain;
        else
            opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, &a, opt.widget);
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, &b, opt.widget);
    }
};

QImage blank(const QSize &size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(250, 240, 230));
    return img;
}

// Where two images first differ, for the failure message.
QString firstDifference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1,%2): %3 vs %4").arg(x).arg(y).arg(a.pixel(x, y), 0, 16).arg(b.pixel(x, y), 0, 16);
    return QString();
}

// A grid and its hidden data control in a window drawn with Fusion, whatever
// the machine's default; the style outlives the widgets.
struct FusionGrid
{
    const std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("Fusion"))};
    QWidget window;
    DataControl data{&window};
    BoundGrid grid{&window};
    FusionGrid()
    {
        window.setStyle(fusion.get());
        data.hide();
        grid.setStyle(window.style());
    }
};

// The climb samples by height in a read-only grid, its window shown at `size`.
void showSamples(testenv::SampleDb &sample, DataControl &data, BoundGrid &grid, QWidget &window, const QSize &size)
{
    grid.setAllowUpdate(false);
    grid.setDataSource(&data);
    data.setDatabase(sample.shared());
    data.setReadOnly(true);
    data.setRecordSource("SELECT * FROM [CampioniSalite] ORDER BY [Altezza]");
    data.Refresh();
    window.resize(size);
    window.show();
}

} // namespace

TEST(BoundGridPaint, PlainCellsArePaintedPixelForPixelAsTheStylePaintsThem)
{
    vb::LocaleScope locale{vb::Locale::italian()};
    testenv::SampleDb sample;
    sample.db().Execute(QStringLiteral(
        "INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza], [Note]) VALUES "
        "(\"Stelvio\", 30.5, 3001, \"una nota lunga che non sta nella sua colonna stretta\"), "
        "(\"Stelvio\", 31, 3002, \"due\" & char(10) & \"righe\"), "
        "(\"Stelvio\", 32.25, 3003, \"ÀÈÌ òù ß € fi ffl\"), "
        "(\"Stelvio\", 33, 3004, \"\")"));

    FusionGrid fg;
    QWidget &window = fg.window;
    DataControl &data = fg.data;
    BoundGrid &grid = fg.grid;
    grid.setGeometry(0, 0, 620, 300);
    grid.addColumn("IDPercorso", "Percorso");
    grid.addColumn("DistParz", "Distanza")->setNumberFormat("0.#0");
    grid.addColumn("Altezza", "Altezza")->setAlignment(dbgCenter);
    grid.addColumn("Note", "Note")->setWidth(1500);   // long notes are cut short
    grid.addColumn("Note", "Nota a destra")->setAlignment(dbgRight);
    showSamples(sample, data, grid, window, QSize(640, 320));
    QApplication::setActiveWindow(&window);
    grid.setFocus();
    ASSERT_GE(grid.model()->rowCount(), 7);
    grid.setCurrentIndex(grid.model()->index(1, 1));
    grid.selectionModel()->select(grid.model()->index(2, 3), QItemSelectionModel::Select);
    QApplication::processEvents();

    // The whole grid as the rider sees it, its own way and with the stock delegate.
    const auto shot = [&] { return grid.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    QAbstractItemDelegate *own = grid.itemDelegate();
    QStyledItemDelegate stock;
    const auto compareWhole = [&](const char *what) {
        SCOPED_TRACE(what);
        grid.setItemDelegate(own);
        const QImage a = shot();
        grid.setItemDelegate(&stock);
        const QImage b = shot();
        grid.setItemDelegate(own);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b) << qPrintable(firstDifference(a, b));
    };
    compareWhole("first paint");
    compareWhole("texts kept from the first paint");
    grid.setColumnWidth(0, 40);   // the same texts at another width, now cut short
    grid.setColumnWidth(3, 260);  // and the long note whole
    compareWhole("other widths");
    QFont bold = grid.font();
    bold.setBold(true);
    grid.setFont(bold);
    compareWhole("bold");

    // The grid reads a cell's option in its own, shorter way: the same option
    // as the stock reading gives, for every cell.
    struct Reading : QStyledItemDelegate
    {
        using QStyledItemDelegate::initStyleOption;
    };
    const auto read = &Reading::initStyleOption;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        for (int c = 0; c < grid.model()->columnCount(); ++c) {
            const QModelIndex index = grid.model()->index(r, c);
            QStyleOptionViewItem a, b;
            a.initFrom(&grid);
            b.initFrom(&grid);
            a.locale = b.locale = grid.locale();
            (static_cast<QStyledItemDelegate *>(own)->*read)(&a, index);
            (stock.*read)(&b, index);
            SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(r).arg(c).toStdString());
            EXPECT_EQ(a.text, b.text);
            EXPECT_EQ(a.displayAlignment, b.displayAlignment);
            EXPECT_EQ(a.features, b.features);
            EXPECT_EQ(a.index, b.index);
            EXPECT_TRUE(a.font == b.font && a.palette == b.palette && a.backgroundBrush == b.backgroundBrush);
            EXPECT_EQ(a.checkState, b.checkState);
            EXPECT_EQ(a.icon.isNull(), b.icon.isNull());
        }

    // Cell by cell, also with a painter clipped beforehand.
    Twin twin;
    grid.setItemDelegate(&twin);
    for (const QRegion &clip : {QRegion(), QRegion(0, 0, 200, 90)}) {
        QImage a = blank(grid.viewport()->size()), b = blank(grid.viewport()->size());
        twin.ours = &a;
        twin.styles = &b;
        twin.clip = clip;
        twin.plain = twin.cells = 0;
        grid.viewport()->grab();
        EXPECT_GT(twin.plain, twin.cells / 2) << "most cells take the plain way";
        EXPECT_LT(twin.plain, twin.cells) << "the current cell and the cut notes take the style's";
        EXPECT_TRUE(a == b) << qPrintable(firstDifference(a, b));
    }
    grid.setItemDelegate(own);
}

// The grid fills its lines itself: the same pixels as the view's stroked
// lines, for the whole grid and a part of it, scrolled, with a hidden row and
// column, with the headings hidden, and right to left.
TEST(BoundGridPaint, GridLinesAreThePixelsTheViewStrokes)
{
    vb::LocaleScope locale{vb::Locale::italian()};
    testenv::SampleDb sample;
    for (int i = 0; i < 30; ++i)
        sample.db().Execute(QStringLiteral("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza]) "
                                           "VALUES (\"Stelvio\", %1, %2)").arg(i).arg(1000 + i));
    FusionGrid fg;
    QWidget &window = fg.window;
    DataControl &data = fg.data;
    BoundGrid &grid = fg.grid;
    grid.setGeometry(0, 0, 300, 220);
    grid.addColumn("IDPercorso", "Percorso");
    grid.addColumn("DistParz", "Distanza");
    grid.addColumn("Altezza", "Altezza");
    grid.addColumn("Note", "Note");
    grid.addColumn("IDPercorso", "Ancora");
    showSamples(sample, data, grid, window, QSize(320, 240));
    QApplication::processEvents();
    ASSERT_EQ(grid.gridStyle(), Qt::NoPen) << "the view strokes no line of its own";

    const auto compare = [&](const char *what, const QRect &part = QRect()) {
        SCOPED_TRACE(what);
        const auto shot = [&] {
            return grid.viewport()->grab(part.isNull() ? QRect(QPoint(0, 0), QSize(-1, -1)) : part).toImage();
        };
        const QImage ours = shot();
        grid.setGridStyle(Qt::SolidLine);
        const QImage views = shot();
        grid.setGridStyle(Qt::NoPen);
        ASSERT_EQ(ours.size(), views.size());
        EXPECT_TRUE(ours == views) << qPrintable(firstDifference(ours, views));
    };
    compare("whole");
    compare("a part", QRect(37, 21, 95, 64));
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum() / 2 + 3);
    grid.verticalScrollBar()->setValue(4);
    compare("scrolled");
    grid.setRowHidden(6, true);
    grid.setColumnHidden(2, true);
    compare("a row and a column hidden");
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    compare("no headings");
    grid.setLayoutDirection(Qt::RightToLeft);
    QApplication::processEvents();
    compare("right to left");
}

// Under the application's Fusion a grid takes a style of its own that spares
// the row panels Fusion leaves blank: Fusion must indeed draw nothing there,
// and the whole grid must come out as the application's style draws it,
// selected rows and alternate rows included.
TEST(BoundGridPaint, TheGridsOwnStyleDrawsWhatTheApplicationsFusionDraws)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget probe;
    for (const QStyle::State state : std::initializer_list<QStyle::State>{QStyle::State_None, QStyle::State_Enabled,
                                      QStyle::State_Enabled | QStyle::State_Active,
                                      QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus | QStyle::State_MouseOver}) {
        for (const QStyleOptionViewItem::ViewItemFeatures features : std::initializer_list<QStyleOptionViewItem::ViewItemFeatures>{QStyleOptionViewItem::None, QStyleOptionViewItem::HasDisplay}) {
            QStyleOptionViewItem opt;
            opt.initFrom(&probe);
            opt.state = state;
            opt.features = features;
            opt.rect = QRect(2, 3, 40, 20);
            opt.showDecorationSelected = true;
            QImage img = blank(QSize(50, 30));
            const QImage before = img;
            QPainter p(&img);
            fusion->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &p, &probe);
            p.end();
            EXPECT_TRUE(img == before) << "state " << int(state) << " features " << int(features);
        }
    }

    testenv::SampleDb sample;
    for (int i = 0; i < 12; ++i)
        sample.db().Execute(QStringLiteral("INSERT INTO [CampioniSalite] ([IDPercorso], [DistParz], [Altezza]) "
                                           "VALUES (\"Stelvio\", %1, %2)").arg(i).arg(1000 + i));
    QWidget window;
    DataControl data(&window);
    data.hide();
    BoundGrid grid(&window);
    if (qstrcmp(QApplication::style()->metaObject()->className(), "QFusionStyle") != 0) {
        EXPECT_EQ(grid.style(), QApplication::style()) << "another style draws the grid as it is";
        GTEST_SKIP() << "the application's style is not Fusion";
    }
    EXPECT_NE(grid.style(), QApplication::style());
    grid.setGeometry(0, 0, 300, 220);
    grid.addColumn("IDPercorso", "Percorso");
    grid.addColumn("DistParz", "Distanza");
    grid.addColumn("Altezza", "Altezza");
    showSamples(sample, data, grid, window, QSize(320, 240));
    QApplication::setActiveWindow(&window);
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(1, 1));
    grid.selectRow(3);
    grid.selectionModel()->select(grid.model()->index(5, 2), QItemSelectionModel::Select);
    QApplication::processEvents();

    QStyle *own = grid.style();
    const auto compare = [&](const char *what) {
        SCOPED_TRACE(what);
        const QImage ours = grid.grab().toImage();
        grid.setStyle(QApplication::style());
        const QImage apps = grid.grab().toImage();
        grid.setStyle(own);
        ASSERT_EQ(ours.size(), apps.size());
        EXPECT_TRUE(ours == apps) << qPrintable(firstDifference(ours, apps));
    };
    compare("plain rows");
    grid.setAlternatingRowColors(true);
    compare("alternate rows");
    grid.setEnabled(false);
    compare("disabled");
}
