/*
 * Builds number masks from the configured decimals, grouped for display and ungrouped for editing.
 */
#include "shell/DisplayFormats.h"

#include <algorithm>

namespace shell {

namespace {

QString DecimalPart(int decimals)
{
    if (decimals <= 0) return QString();
    return QLatin1Char('.') + QString(std::min(decimals, 9), QLatin1Char('0'));
}

} // namespace

DisplayFormats BuildDisplayFormats(int decimali, int decimaliPrezzo)
{
    const QString quantity = DecimalPart(decimali);
    DisplayFormats formats;
    formats.display = QStringLiteral("###,###,##0") + quantity;
    formats.edit = QStringLiteral("########0") + quantity;
    // Without decimals of its own, a price follows the quantity: 2 and 0 give ########0.00, 2 and
    // 4 give ########0.0000.
    formats.editPrezzo =
        QStringLiteral("########0") + (decimaliPrezzo > 0 ? DecimalPart(decimaliPrezzo) : quantity);
    return formats;
}

} // namespace shell
