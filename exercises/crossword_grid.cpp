/*
 * Lays words out as letter cells, takes typed letters and picks the next cell to fill. placeWord
 * appends each word's cells in one run and records where the run begins, and endsWord and
 * nextFocus read word boundaries from that order. A crossing is stored as one cell per word at the
 * same place; enter finds these through twinsOf and gives them the same text.
 */
#include "exercises/crossword_grid.h"

#include "platform/text/text.h"

#include <cmath>

namespace exercises {

void CrosswordGrid::placeWord(const QString &word, int direction, int column, int row, const QString &clue)
{
    const bool horizontal = direction == 1;
    const int first = cellCount();
    // With Px 15 and Scale 1 a cell is 300 twips wide and the step 285, so column 2 starts at 570.
    double left = m_g.stepX() * column, top = m_g.stepY() * row;
    for (const QChar c : word) {
        m_cells.push_back({left, top, c, QString()});
        if (horizontal)
            left += m_g.cellWidth() - m_g.Px;
        else
            top += m_g.cellHeight() - m_g.Py;
    }
    CrosswordNumber n;
    n.Number = static_cast<int>(m_numbers.size()) + 1;
    n.Direction = horizontal ? 1 : 0;
    n.FirstCell = first;
    // The word must have at least one letter, as its first cell is read here.
    const CrosswordCell &c = m_cells[static_cast<size_t>(first)];
    // A horizontal word's number stands left of its first cell, a vertical one's above.
    if (horizontal) {
        n.Left = c.Left - m_g.NumberHeight;
        n.Top = c.Top - 4 * m_g.Py;
    } else {
        n.Left = c.Left - 4 * m_g.Px;
        n.Top = c.Top - m_g.NumberHeight;
    }
    m_numbers.push_back(n);
    m_clues[n.Direction] += u' ' + QString::number(n.Number) + u'.' + clue;
}

std::vector<int> CrosswordGrid::twinsOf(int i) const
{
    std::vector<int> twins;
    const CrosswordCell &c = m_cells[static_cast<size_t>(i)];
    for (int j = 0; j < cellCount(); ++j) {
        const CrosswordCell &o = m_cells[static_cast<size_t>(j)];
        // Places are compared exactly, so words must be laid out with the same geometry for their
        // crossings to match.
        if (j != i && o.Left == c.Left && o.Top == c.Top)
            twins.push_back(j);
    }
    return twins;
}

QString CrosswordGrid::normalised(const QString &typed)
{
    QString t = plat::upperCase(typed);
    // "Ё" lies outside the range "А" to "Я" in Unicode, so acceptable would reject it unchanged.
    t.replace(u'Ё', u'Е');
    return t;
}

bool CrosswordGrid::acceptable(const QString &text)
{
    return text.size() == 1 && text.at(0) >= u'А' && text.at(0) <= u'Я';
}

CrosswordGrid::Input CrosswordGrid::enter(int i, const QString &typed)
{
    Input in;
    in.text = normalised(typed);
    if (!in.text.isEmpty() && !acceptable(in.text)) {
        in.rejected = true;
        in.text.clear();
    }
    // Stored before nextFocus runs, since that looks for empty cells; rejected input empties the
    // twins too.
    m_cells[static_cast<size_t>(i)].Text = in.text;
    for (int j : twinsOf(i))
        m_cells[static_cast<size_t>(j)].Text = in.text;
    if (!in.text.isEmpty())
        in.focus = nextFocus(i);
    return in;
}

bool CrosswordGrid::endsWord(int i) const
{
    if (i + 1 >= cellCount())
        return true;
    for (const CrosswordNumber &n : m_numbers)
        if (n.FirstCell == i + 1)
            return true;
    return false;
}

int CrosswordGrid::nextFocus(int i) const
{
    // A word that ends on a crossing goes on along the word that crosses there, wherever
    // that one's cells stand in the order.
    if (endsWord(i))
        for (int t : twinsOf(i))
            if (!endsWord(t))
                return t;
    const CrosswordCell &c = m_cells[static_cast<size_t>(i)];
    for (int j = i + 1; j < cellCount(); ++j) {
        const CrosswordCell &o = m_cells[static_cast<size_t>(j)];
        // With a 300 twip cell the limit is 450: the neighbour at 285 counts, filled or not, the
        // next at 570 does not.
        const bool inRow = o.Top == c.Top && std::abs(o.Left - c.Left) < 1.5 * m_g.cellWidth();
        const bool inColumn = o.Left == c.Left && std::abs(o.Top - c.Top) < 1.5 * m_g.cellHeight();
        if (inRow || inColumn || o.Text.isEmpty())
            return j;
    }
    for (int j = 0; j <= i; ++j)
        if (m_cells[static_cast<size_t>(j)].Text.isEmpty())
            return j;
    return -1;
}

bool CrosswordGrid::solved() const
{
    for (const CrosswordCell &c : m_cells)
        if (c.Text != normalised(QString(c.Tag)))
            return false;
    return true;
}

} // namespace exercises
