#pragma once

#include <QStringList>

namespace rep {
class Report;
struct PreparedPage;
class PreparedReport;
} // namespace rep

namespace test {

// What a reader of a printout sees as a fault of its layout, one line each: two texts of a band
// less than a blank apart (they read as one word) or over each other, a text across the edge of a
// box or standing on its frame from inside, two boxes that partly cover each other, anything past the
// printable width. A caption is measured at its font, since it prints whole however narrow its box is; other
// texts are cut to their boxes. Elements of one band that share one box are alternatives that print one at a
// time. A value (field or expression) right under a caption's box prints only under a printed caption, and an
// amount set to the right stands under its text. Two values, one of them filled only while the
// report prints, keep a blank between their boxes.
QStringList LayoutFaults(const rep::Report &report);

// The same rules over what the pages of a run draw, and no value cut to its box; no total of the
// run sums a band that the run kept from printing every row of (a summary list that still shows
// its totals sums the rows it does not print).
QStringList LayoutFaults(const rep::PreparedReport &prepared);

// Numbers set to the right over a floating-point field that neither the value nor its field gives
// a mask: a whole amount would print without its decimals ("1500"). Some Parts print quantities
// bare, so the reports whose every such column is an amount are asked one by one.
QStringList UnmaskedNumbers(const rep::Report &report);

} // namespace test
