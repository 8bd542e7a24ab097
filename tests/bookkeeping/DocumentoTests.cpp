/*
 * Checks how a typed document becomes a balanced journal entry and how its due dates are proposed.
 * The invoice tests share one builder that fills the registration, a single customer line and the
 * document data without storing them; the tests then look at the derived amounts, or try to store
 * the entry and compare its lines in memory with the committed rows. The last test types a plain
 * line instead and follows the due dates appended to it.
 */
#include "PrimanotaFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

namespace testi = bookkeeping::testi;

namespace test {
namespace {

class DocumentoTest : public PrimanotaTest {
protected:
    // A new invoice typed on the document page: the subject on the line, the amounts on the
    // document data.
    std::unique_ptr<bookkeeping::Primanota> NuovaFattura(const QString &tipoDoc, double imponibile,
                                                         double imposta, bool ivaSospesa)
    {
        auto p = Apri();
        p->Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Fattura"));
        // This date and the document number 15 below reappear in the line description the template
        // test expects.
        p->Table1->FieldByName(QStringLiteral("DataReg")).SetAsDate(QDate(2026, 5, 4));
        p->Table1->Post();
        // Only the subject is given: the line has no amount, ledger or sign, and the tests check
        // what is filled in for them.
        p->Table2->Append();
        p->Table2->FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(10);
        p->Table2->Post();
        p->Table3->Append();
        p->Table3->FieldByName(QStringLiteral("TipoDoc")).SetAsString(tipoDoc);
        p->Table3->FieldByName(QStringLiteral("NumDoc")).SetAsInteger(15);
        p->Table3->FieldByName(QStringLiteral("Imponibile")).SetAsFloat(imponibile);
        p->Table3->FieldByName(QStringLiteral("Imposta")).SetAsFloat(imposta);
        p->Table3->FieldByName(QStringLiteral("IVASOSPESA")).SetYes(ivaSospesa);
        p->Table3->Post();
        return p;
    }
};

TEST_F(DocumentoTest, TypedAmountsMakeTheDocumentTotalOfALineWithoutLedger)
{
    auto p = NuovaFattura(QStringLiteral("Fattura"), 100, 22, false);
    EXPECT_DOUBLE_EQ(p->Table2->FieldByName(QStringLiteral("Importo")).AsFloat(), 122);
    EXPECT_TRUE(p->NuovoDocumento());
    // The captions keep one order, taxable amount, VAT, other amounts: the invoice shows account
    // names there, the order plain words.
    EXPECT_EQ(p->DidascalieImporti(QStringLiteral("Fattura")),
              (QStringList{QStringLiteral("Merci c/vendite"), QStringLiteral("Iva c/vendite"),
                           QStringLiteral("Vendite esenti")}));
    EXPECT_EQ(
        p->DidascalieImporti(QStringLiteral("Ordine")),
        (QStringList{QStringLiteral("Imponibile"), QStringLiteral("Iva"), QStringLiteral("Altri Importi")}));
}

TEST_F(DocumentoTest, PostingTemplateGeneratesTheLines)
{
    struct Case {
        const char *name;
        bool ivaSospesa;
        QList<Linea> linee;
        int mastroIva, sottocontoIva; // FATTURE.MASTROIVADESTINAZIONE, SOTTOCONTOIVADESTINAZIONE
    };
    const QString descr = QStringLiteral("Fattura nr. 15 del 04/05/2026");
    // Both cases split 122 into 100 of sales and 22 of VAT. VAT due now is credited to 4/401.
    // Suspended VAT is credited to 4/402, and 4/401 is kept on the FATTURE row as its destination.
    const Case cases[] = {
        {"VAT due now",
         false,
         {{QStringLiteral("D"), 122, 1, 10, descr},
          {QStringLiteral("A"), 100, 3, 301, descr},
          {QStringLiteral("A"), 22, 4, 401, descr}},
         0,
         0},
        {"VAT in suspension",
         true,
         {{QStringLiteral("D"), 122, 1, 10, descr},
          {QStringLiteral("A"), 100, 3, 301, descr},
          {QStringLiteral("A"), 22, 4, 402, descr}},
         4,
         401},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = NuovaFattura(QStringLiteral("Fattura"), 100, 22, c.ivaSospesa);
        // Stores the entry; no messages means it was accepted. The checks below need the stored
        // rows, so a refusal ends the test here.
        ASSERT_EQ(Errore(*p), QStringList());
        const int protocollo = p->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger();
        EXPECT_EQ(Linee(*p), c.linee);
        // One line was typed and three are stored: the other two come from the template.
        EXPECT_EQ(Count(QStringLiteral("PRIMANOTA"), QStringLiteral("PROTOCOLLO = ?"), {protocollo}), 3);
        // Credits of 100 + 22 less the debit of 122 give 0. With no rows the sums would be NULL
        // and also read as 0, which the row count above rules out.
        EXPECT_EQ(
            Committed(QStringLiteral("SELECT SUM(AVERE) - SUM(DARE) FROM PRIMANOTA WHERE PROTOCOLLO = ?"),
                      {protocollo})
                .toDouble(),
            0);
        // COALESCE makes a NULL destination read as 0, the value expected when VAT is due now.
        EXPECT_EQ(
            Committed(
                QStringLiteral("SELECT COALESCE(MASTROIVADESTINAZIONE, 0) FROM FATTURE WHERE PROTOCOLLO = ?"),
                {protocollo})
                .toInt(),
            c.mastroIva);
        EXPECT_EQ(
            Committed(QStringLiteral(
                          "SELECT COALESCE(SOTTOCONTOIVADESTINAZIONE, 0) FROM FATTURE WHERE PROTOCOLLO = ?"),
                      {protocollo})
                .toInt(),
            c.sottocontoIva);
        // Stored, it is no longer generated: it is laid out and checked like any registration.
        EXPECT_FALSE(p->NuovoDocumento());
    }
}

// Without a posting template for the document type the entry is checked like any other, so an
// invoice of one line cannot be stored unbalanced.
TEST_F(DocumentoTest, WithoutTemplateTheBalanceIsChecked)
{
    auto p = NuovaFattura(QStringLiteral("Nota di Credito"), 100, 22, false);
    const int protocollo = p->Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger();
    // The messages come in order, the general heading first and then the reason: the single line
    // of 122 has nothing on the other side.
    EXPECT_EQ(Errore(*p), (QStringList{testi::ErroreRegistrazione, testi::SaldoNonBilanciato}));
    EXPECT_EQ(Count(QStringLiteral("REGISTRO"), QStringLiteral("PROTOCOLLO = ?"), {protocollo}), 0);
    // The refused entry keeps its typed line in memory, with no generated lines added to it.
    EXPECT_EQ(Linee(*p).size(), 1);
}

TEST_F(DocumentoTest, NewDueDateProposesWhatTheLineStillLacks)
{
    auto p = Apri();
    p->Table1->FieldByName(QStringLiteral("TipoReg")).SetAsString(QStringLiteral("Documento"));
    p->Table1->FieldByName(QStringLiteral("DataReg")).SetAsDate(QDate(2026, 5, 4));
    p->Table1->Post();
    Riga(*p, QStringLiteral("D"), 122, 1, 10);
    // Nothing yet: the whole amount, on the registration date.
    p->Table5->Append();
    // After Append the row is in Edit with the proposal already in its fields, so it can be
    // overwritten, as here with 100, or posted as it is, as the second one is.
    EXPECT_EQ(p->Table5->State(), db::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(p->Table5->FieldByName(QStringLiteral("Rata")).AsFloat(), 122);
    EXPECT_EQ(p->Table5->FieldByName(QStringLiteral("Scadenza")).AsDate(), QDate(2026, 5, 4));
    p->Table5->FieldByName(QStringLiteral("Rata")).SetAsFloat(100);
    p->Table5->Post();
    // 100 of 122 are due: 22 are proposed.
    p->Table5->Append();
    EXPECT_DOUBLE_EQ(p->Table5->FieldByName(QStringLiteral("Rata")).AsFloat(), 22);
    p->Table5->Post();
    // The total follows the posted rows: 100 typed plus 22 accepted cover the line's 122.
    EXPECT_DOUBLE_EQ(p->TotaleRate.ToDouble(), 122);
    // All is due: no row.
    p->Table5->Append();
    // With nothing left to propose, Append leaves the table in Browse and the count at 2. Code
    // that appends has to look at the state before it writes to the fields, or it would not be on
    // a new row.
    EXPECT_EQ(p->Table5->State(), db::DataSetState::Browse);
    EXPECT_EQ(p->Table5->RecordCount(), 2);
}

} // namespace
} // namespace test
