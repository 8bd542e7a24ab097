/*
 * Turns colour settings into QColor values and works out window positions and logo sizes.
 * ColourFromSetting decodes the number and passes system colours to SystemColour; the geometry
 * functions share RoundHalfEven.
 */
#include "app/Appearance.h"

#include <cmath>

namespace app {

namespace {

QColor SystemColour(int index)
{
    switch (index) {
    case 2: // active caption
        return colours::ActiveCaption;
    case 5: // window
        return Qt::white;
    case 8: // window text
        return Qt::black;
    case 15: // button face
        return QColor(0xD4, 0xD0, 0xC8);
    case 24: // info background
        return colours::InfoYellow;
    default: // 1 is the desktop itself
        return colours::Desktop;
    }
}

} // namespace

QColor ColourFromSetting(const QString &setting)
{
    bool ok = false;
    const qlonglong number = setting.trimmed().toLongLong(&ok);
    if (!ok) return colours::Desktop;
    // The cast keeps the bit pattern of a negative number: -16777201 becomes 0xFF00000F, system
    // colour 15.
    const quint32 value = static_cast<quint32>(number);
    if ((value & 0xFF000000u) == 0xFF000000u) return SystemColour(int(value & 0xFFu));
    if ((value & 0xFF000000u) != 0) return colours::Desktop;
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value)); // the default rounding mode ties to even
}

int CentredOrigin(int screenExtent, int windowExtent)
{
    return RoundHalfEven((screenExtent - windowExtent) / 2.0);
}

QSize FittedLogoSize(QSize picture)
{
    int width = picture.width();
    int height = picture.height();
    if (width > 300) {
        // The height is computed first because it needs the old width. A 600 x 400 picture becomes
        // 300 x 200, then 172.5 rounds to even and gives 172 x 115.
        height = RoundHalfEven(double(height) / width * 300);
        width = 300;
    }
    if (height > 115) {
        width = RoundHalfEven(double(width) / height * 115);
        height = 115;
    }
    return QSize(width, height);
}

} // namespace app
