#pragma once

#include <QColor>
#include <QSize>
#include <QString>

// Colours and sizes of the main window worked out from the settings.
namespace app {

// Colours of the old palette the main window uses.
namespace colours {
inline const QColor Maroon{0x80, 0x00, 0x00};
inline const QColor Navy{0x00, 0x00, 0x80};
inline const QColor Silver{0xC0, 0xC0, 0xC0};
inline const QColor ActiveCaption{0x0A, 0x24, 0x6A};
inline const QColor Desktop{0x3A, 0x6E, 0xA5}; // the desktop colour, the default of the programs bar
inline const QColor InfoYellow{0xFF, 0xFF, 0xE1};
} // namespace colours

// A colour setting holds a colour number of the old system: 0x00BBGGRR for a plain colour, or
// 0xFF0000nn (a negative number) for system colour nn. Anything that is not a number, and any
// system colour without a counterpart here, gives the desktop colour.
QColor ColourFromSetting(const QString &setting);

// Halves go to the even neighbour, as the old program rounded.
int RoundHalfEven(double value);

// Origin that centres a window of the given extent on a screen of the given extent.
int CentredOrigin(int screenExtent, int windowExtent);

// The company logo is fitted into 300 x 115 pixels: first the width (when wider than 300),
// then the height (when still higher than 115), each keeping the proportions.
QSize FittedLogoSize(QSize picture);

} // namespace app
