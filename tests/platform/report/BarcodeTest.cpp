#include "ReportFixture.h"

#include "platform/report/BarcodeEncoder.h"
#include "platform/report/Engine.h"

using namespace rep;
using namespace reptest;

namespace {

// Prints one barcode element per row and returns the data each one encodes (empty when it
// printed as plain text instead).
QStringList Encoded(Symbology symbology, const QStringList &codes, PreparedReport *out = nullptr)
{
    QList<QVariantMap> list;
    for (const QString &code : codes)
        list.append({{"CODICE", code}});
    TableSource rows(list);
    Report report;
    auto &barcode = report.SetDetail(&rows, 25).Add<Barcode>("Ean", 10, 2, 40, 20, symbology);
    barcode.SetField("CODICE");
    PreparedReport prepared = Prepare(report);
    QStringList encoded;
    for (const PreparedPage &page : prepared.pages)
        for (const DrawOp *op : OpsOf(page, OpKind::BarcodeData))
            encoded.append(op->text);
    if (out) *out = std::move(prepared);
    return encoded;
}

TEST(BarcodeTest, EanCodesCarryTheirCheckDigit)
{
    EXPECT_EQ(Encoded(Symbology::Ean13, {"400638133393", "590123412345", "800123456789", "4006381333931"}),
              (QStringList{"4006381333931", "5901234123457", "8001234567897", "4006381333931"}));
    EXPECT_EQ(Encoded(Symbology::Ean8, {"9638507", "7351353", "96385074"}),
              (QStringList{"96385074", "73513537", "96385074"}));
}

TEST(BarcodeTest, RefusedDataPrintsAsTextAndEmptyDataPrintsNothing)
{
    PreparedReport prepared;
    const QStringList codes = {"4006381333932", "40063813339", "ABC123456789", ""};
    EXPECT_TRUE(Encoded(Symbology::Ean13, codes, &prepared).isEmpty());
    const PreparedPage &page = prepared.pages[0];
    EXPECT_EQ(PageText(page), "4006381333932\n40063813339\nABC123456789\n");
    EXPECT_TRUE(OpsOf(page, OpKind::Rect).empty());
}

TEST(BarcodeTest, BarsAreVectorRectanglesInsideTheBox)
{
    PreparedReport prepared;
    Encoded(Symbology::Ean13, {"400638133393"}, &prepared);
    const PreparedPage &page = prepared.pages[0];
    const auto bars = OpsOf(page, OpKind::Rect);
    EXPECT_GE(bars.size(), 30u); // 95 modules: guards and 12 digits of two bars each
    const float left = page.marginLeft + 10, top = page.marginTop + 2;
    for (const DrawOp *bar : bars) {
        EXPECT_GE(bar->x, left - 0.01f);
        EXPECT_LE(bar->x + bar->w, left + 40.01f);
        EXPECT_GE(bar->y, top - 0.01f);
        EXPECT_LE(bar->y + bar->h, top + 20.01f);
    }
    // The human-readable digits print under the bars, in the box.
    EXPECT_EQ(PageText(page).remove('\t').remove('\n'), "4006381333931");
}

TEST(BarcodeTest, Code128UsesSubsetCForDigitsAndGs1TakesElementStrings)
{
    // Subset C: start, four digit pairs, check symbol (11 modules each) and stop (13).
    const EncodedBarcode waybill = EncodeBarcode(Symbology::Code128, "12345678", false);
    ASSERT_TRUE(waybill.ok) << qPrintable(waybill.error);
    EXPECT_EQ(waybill.modules, 11 * 6 + 13);
    EXPECT_TRUE(waybill.labels.empty());
    EXPECT_EQ(Encoded(Symbology::Code128, {"12345678"}), QStringList{"12345678"});

    for (const char *data : {"[01]04006381333931[10]LOTTO1", "(01)04006381333931(10)LOTTO1"}) {
        const EncodedBarcode gs1 = EncodeBarcode(Symbology::Gs1_128, data, true);
        ASSERT_TRUE(gs1.ok) << qPrintable(gs1.error);
        EXPECT_EQ(gs1.text, "(01)04006381333931(10)LOTTO1");
        EXPECT_FALSE(gs1.labels.empty());
    }
    EXPECT_FALSE(EncodeBarcode(Symbology::Gs1_128, "[01]04006381333932", true).ok); // wrong check digit
}

TEST(BarcodeTest, Code39TakesLettersDigitsAndItsSigns)
{
    // Each character, and the start and stop "*", is 12 modules wide (three wide bars of two),
    // with a one-module gap between.
    const EncodedBarcode code = EncodeBarcode(Symbology::Code39, "AB-12", true);
    ASSERT_TRUE(code.ok) << qPrintable(code.error);
    EXPECT_EQ(code.modules, 7 * 12 + 6);
    EXPECT_TRUE(code.text.contains(QStringLiteral("AB-12")));
    EXPECT_FALSE(EncodeBarcode(Symbology::Code39, QStringLiteral("AB_12"), false).ok);
}

} // namespace
