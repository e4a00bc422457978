#pragma once
// The bound grid's headings: the column headings and the record selectors.
//
// When the rows are replaced (a sort, the next athlete's rows) the view asks
// its headings to repaint the sections of the current cell and of the
// selection, and the record selectors to repaint whole, though most of the
// time every section looks as it did. These headings remember how each
// section looked when it was last painted (everything the style is given to
// draw it with) and leave alone the sections that would be painted the same
// again; a section that would look otherwise is repainted as before.
#include <QHeaderView>
#include <QRect>
#include <QStringList>
#include <QStyleOption>
#include <unordered_map>
#include <utility>

namespace forms {

class GridHeadings : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeadings(Qt::Orientation orientation, QWidget *parent = nullptr);

    void reset() override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &old) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    // What a section's paint depends on. The heading keeps whether each
    // section is selected from one paint to the next, so the option read
    // between paints may still hold the last paint's answer: the selection of
    // the section and of its neighbours is read afresh beside it.
    struct Look
    {
        QStyleOptionHeaderV2 option;
        QVariant font;
        bool selected[3] = {};    // the section before, this one, the one after
        bool operator==(const Look &o) const;
    };
    bool sectionSelected(int logicalIndex) const;
    Look lookOf(int logicalIndex, const QRect &rect) const;
    QRect sectionRect(int logicalIndex) const;
    // Whether the section, where it is now, would be painted as it was last.
    bool shownAsIs(int logicalIndex) const;
    // Whether every section in view, and the room beyond them, would be painted as shown.
    bool viewShownAsIs() const;
    std::pair<int, int> visualRange(int from, int to) const;
    void updateSection(int logicalIndex);

    QStringList headings_;   // the column headings the sections were made for
    mutable std::unordered_map<int, Look> shown_;
};

} // namespace forms
