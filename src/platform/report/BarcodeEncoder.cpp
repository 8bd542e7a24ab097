/*
 * Turns a string into barcode bars and label texts through zint's vector output. EncodeBarcode
 * checks the digits and length of EAN codes itself, picks zint's symbology and input mode,
 * encodes, and copies the drawing out of the zint symbol, which is freed on return. A refusal
 * comes back as ok = false with a message in error.
 */
#include "platform/report/BarcodeEncoder.h"

#include <zint.h>

#include <memory>

namespace rep {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

bool AllDigits(const QString &s)
{
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return !s.isEmpty();
}

} // namespace

EncodedBarcode EncodeBarcode(Symbology symbology, const QString &data, bool humanReadable)
{
    EncodedBarcode result;
    const QString input = data.trimmed();
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        result.error = QStringLiteral("Memoria insufficiente per il codice a barre");
        return result;
    }
    switch (symbology) {
    case Symbology::Ean13:
    case Symbology::Ean8: {
        const int withoutCheck = symbology == Symbology::Ean13 ? 12 : 7;
        if (!AllDigits(input) || (input.size() != withoutCheck && input.size() != withoutCheck + 1)) {
            result.error = QStringLiteral("Codice EAN non valido: %1").arg(input);
            return result;
        }
        // The length decides whether zint adds the check digit or verifies it: the 12 digits
        // 800123456789 go to BARCODE_EANX, 13 digits to BARCODE_EANX_CHK.
        symbol->symbology = input.size() == withoutCheck ? BARCODE_EANX : BARCODE_EANX_CHK;
        break;
    }
    case Symbology::Code128:
        symbol->symbology = BARCODE_CODE128;
        break;
    case Symbology::Code39:
        symbol->symbology = BARCODE_CODE39;
        break;
    case Symbology::Gs1_128:
        symbol->symbology = BARCODE_GS1_128;
        // zint expects AIs in square brackets unless GS1PARENS_MODE is set; the first character
        // alone decides which form is taken.
        symbol->input_mode = GS1_MODE | (input.startsWith(u'(') ? GS1PARENS_MODE : 0);
        break;
    }
    symbol->show_hrt = humanReadable ? 1 : 0;
    symbol->warn_level = WARN_FAIL_ALL; // a wrong GS1 check digit is only a warning otherwise
    const QByteArray bytes = input.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        // errtxt belongs to the symbol, so it is copied before the unique_ptr frees it.
        result.error = QString::fromUtf8(symbol->errtxt);
        return result;
    }
    result.ok = true;
    result.text = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    // When zint leaves no text of its own, the trimmed input stands in.
    if (result.text.isEmpty()) result.text = input;
    result.modules = symbol->width;
    result.width = symbol->vector->width;
    result.height = symbol->vector->height;
    for (zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        result.bars.emplace_back(r->x, r->y, r->width, r->height);
    if (humanReadable) {
        for (zint_vector_string *s = symbol->vector->strings; s; s = s->next)
            result.labels.push_back({s->x, s->y, s->fsize, s->halign,
                                     QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length)});
    }
    return result;
}

} // namespace rep
