#include "platform/core/Mask.h"

#include "platform/core/DecimalText.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One section of a mask, read into placeholders and literal text.
struct Section {
    struct Token {
        enum Kind { Literal, IntegerDigit, DecimalPoint, FractionDigit } kind;
        QString text; // Literal only
    };
    std::vector<Token> tokens;
    int integerPlaceholders = 0;
    int minIntegerDigits = 0;  // placeholders from the first integer '0' to the point
    int maxFractionDigits = 0; // fraction placeholders
    int minFractionDigits = 0; // up to the last fraction '0'
    bool grouping = false;
};

// Splits on ';' outside quoted literals.
QStringList SplitSections(const QString &mask)
{
    QStringList sections(1);
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

Section ParseSection(const QString &text)
{
    Section section;
    bool inFraction = false;
    bool zeroSeen = false;
    auto addLiteral = [&section](QChar c) {
        if (section.tokens.empty() || section.tokens.back().kind != Section::Token::Literal)
            section.tokens.push_back({Section::Token::Literal, QString()});
        section.tokens.back().text.append(c);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < text.size() && text[i] != c; ++i)
                addLiteral(text[i]);
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (inFraction) {
                section.tokens.push_back({Section::Token::FractionDigit, QString()});
                ++section.maxFractionDigits;
                if (c == QLatin1Char('0')) section.minFractionDigits = section.maxFractionDigits;
            } else {
                section.tokens.push_back({Section::Token::IntegerDigit, QString()});
                ++section.integerPlaceholders;
                zeroSeen = zeroSeen || c == QLatin1Char('0');
                if (zeroSeen) ++section.minIntegerDigits;
            }
        } else if (c == QLatin1Char('.')) {
            // Only the first point is the decimal point; the old formatter dropped further ones.
            if (!inFraction) section.tokens.push_back({Section::Token::DecimalPoint, QString()});
            inFraction = true;
        } else if (c == QLatin1Char(',')) {
            section.grouping = true;
        } else {
            addLiteral(c);
        }
    }
    return section;
}

// Lays the rounded value out over the section: integer digits right-aligned over the integer
// placeholders (extra digits go with the first one), fraction digits left-aligned.
QString Render(const Section &section, const DecimalText &value)
{
    std::string integer = value.IntegerDigits();
    if (static_cast<int>(integer.size()) < section.minIntegerDigits)
        integer.insert(0, section.minIntegerDigits - integer.size(), '0');
    std::string fraction = value.FractionDigits(section.maxFractionDigits);
    while (static_cast<int>(fraction.size()) > section.minFractionDigits && fraction.back() == '0')
        fraction.pop_back();

    const int length = static_cast<int>(integer.size());
    auto emitDigit = [&](QString &out, int index) {
        out.append(QLatin1Char(integer[index]));
        const int fromRight = length - 1 - index;
        if (section.grouping && fromRight > 0 && fromRight % 3 == 0) out.append(QLatin1Char('.'));
    };

    QString out;
    int integerSeen = 0;
    int fractionSeen = 0;
    for (const auto &token : section.tokens) {
        switch (token.kind) {
        case Section::Token::Literal:
            out.append(token.text);
            break;
        case Section::Token::IntegerDigit: {
            // Placeholder j of P stands for the digit (P - 1 - j) places from the right.
            const int place = section.integerPlaceholders - 1 - integerSeen++;
            const int first = integerSeen == 1 ? 0 : std::max(0, length - 1 - place);
            const int last = length - 1 - place;
            for (int index = first; index <= last; ++index)
                emitDigit(out, index);
            break;
        }
        case Section::Token::DecimalPoint:
            if (section.integerPlaceholders == 0) {
                // No integer placeholders: the integer digits still stand before the point.
                for (int index = 0; index < length; ++index)
                    emitDigit(out, index);
            }
            if (!fraction.empty()) out.append(QLatin1Char(','));
            break;
        case Section::Token::FractionDigit:
            if (fractionSeen < static_cast<int>(fraction.size()))
                out.append(QLatin1Char(fraction[fractionSeen]));
            ++fractionSeen;
            break;
        }
    }
    return out;
}

// The old general format: 15 significant digits, plain notation unless the exponent is out of
// reach, Italian separators, no grouping.
QString GeneralFormat(DecimalText value)
{
    value.RoundSignificant(15);
    if (value.IsZero()) return QStringLiteral("0");
    const QString sign = value.negative ? QStringLiteral("-") : QString();
    const int point = value.PointPosition();
    if (point > 15 || point < -4) {
        QString text = sign + QLatin1Char(value.digits[0]);
        if (value.digits.size() > 1) text += QLatin1Char(',') + QString::fromLatin1(value.digits.substr(1));
        return text + QLatin1Char('E') + QString::number(point - 1);
    }
    const std::string integer = value.IntegerDigits();
    const int decimals = std::max(0, -value.exponent);
    QString text = sign + (integer.empty() ? QStringLiteral("0") : QString::fromLatin1(integer));
    if (decimals > 0) text += QLatin1Char(',') + QString::fromLatin1(value.FractionDigits(decimals));
    return text;
}

} // namespace

QString FormatFloat(const QString &mask, double value)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    DecimalText decimal = *DecimalText::FromDouble(value);
    if (mask.isEmpty()) return GeneralFormat(decimal);

    const QStringList sections = SplitSections(mask);
    // An empty section stands for the first one.
    auto sectionText = [&sections](int index) {
        return index < sections.size() && !sections[index].isEmpty() ? sections[index] : sections[0];
    };
    const bool ownNegativeSection = sections.size() > 1 && !sections[1].isEmpty();
    const bool useNegativeSection = decimal.negative && ownNegativeSection;
    Section section = ParseSection(sectionText(useNegativeSection ? 1 : 0));
    decimal.RoundHalfAwayFromZero(section.maxFractionDigits);

    if (decimal.IsZero()) {
        // A value shown as zero takes the zero section, and never a sign.
        return Render(ParseSection(sectionText(2)), decimal);
    }
    QString text = Render(section, decimal);
    if (decimal.negative && !useNegativeSection) text.prepend(QLatin1Char('-'));
    return text;
}

std::optional<double> ParseFloat(const QString &text)
{
    const auto decimal = DecimalText::FromItalian(text);
    if (!decimal) return std::nullopt;
    return decimal->ToDouble();
}

int MaskDecimals(const QString &mask)
{
    return ParseSection(SplitSections(mask).constFirst()).maxFractionDigits;
}
