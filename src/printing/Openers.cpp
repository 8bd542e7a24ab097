/*
 * Supplies the shared steps of report openers: registering codes, filling page texts, checking the
 * calling window's dataset, binding a report to its rows and composing description lines. An
 * opener that prints from a window first gets its dataset through FinestraAperta or
 * RigheDaStampare, which throw instead of returning an unusable one, and can then pass it to
 * Rilega. The text functions work on strings; columns are read through Testo, so a missing column
 * yields an empty piece of the line and not an error.
 */
#include "printing/Openers.h"

#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/ReportCatalogue.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace printing {

namespace {

// What a data field prints when the rows it was bound to have no such column: nothing.
class ColonnaAssente : public rep::DataSource {
public:
    void First() override {}
    void Next() override {}
    // At the end from the start, so a loop over this source makes no pass. HasField still accepts
    // every name, and the value and text for it are empty.
    bool Eof() const override { return true; }
    int RecNo() const override { return 0; }
    bool HasField(const QString &) const override { return true; }
    QStringList FieldNames() const override { return {}; }
    QVariant Value(const QString &) const override { return {}; }
    QString DisplayText(const QString &) const override { return {}; }
};

QString Testo(const db::Dataset &righe, const QString &campo)
{
    const db::Field *field = righe.FindField(campo);
    return field != nullptr ? field->AsString() : QString();
}

} // namespace

void RegisterReport(int code, app::ReportFactory factory)
{
    // Zero and negative codes go through the catalogue check as well, since only the upper bound
    // is tested.
    if (code <= 162 && VoceReport(code) == nullptr)
        throw std::logic_error("report code " + std::to_string(code) + " has no report");
    app::RegisterReport(code, std::move(factory));
}

void CopiaTestiPagina(rep::Report &report, const app::ReportContext &context)
{
    // The cast gives null both when the report has no such element and when the element is not a
    // label; either way nothing is changed.
    if (auto *testa = dynamic_cast<rep::Label *>(report.Find(QStringLiteral("TestaPagina"))))
        testa->SetText(context.headerText);
    if (auto *piedi = dynamic_cast<rep::Label *>(report.Find(QStringLiteral("PiediPagina"))))
        piedi->SetText(context.footerText);
}

// --- Document layouts ---------------------------------------------------------------------------------

QString RigaDocumento(const QString &tipo, const QString &numero, const QString &serie, const QString &data)
{
    // The series gets no separator of its own: "12" and "/A" print as "nr. 12/A".
    return tipo + QStringLiteral(" nr. ") + numero + serie + QStringLiteral(" del ") + data;
}

QString RigaDocumento(const db::Dataset &testata)
{
    return RigaDocumento(Testo(testata, QStringLiteral("Tipo")), Testo(testata, QStringLiteral("Numero")),
                         Testo(testata, QStringLiteral("Serie")), Testo(testata, QStringLiteral("Data")));
}

void DidascalieSuiValori(rep::Report &report)
{
    constexpr double kSotto = 2.5; // mm from a caption's bottom to its value's top
    for (rep::Band *band : report.AllBands()) {
        // Values are gathered per caption before any alignment changes, because a caption with two
        // values under it must stay as it is, and that is known only after the whole band has been
        // scanned.
        QHash<rep::Label *, QList<rep::TextElement *>> valori;
        for (const auto &element : band->Elements()) {
            auto *valore = dynamic_cast<rep::TextElement *>(element.get());
            // Only data fields and expressions count as amounts; fixed text under a caption is
            // passed over.
            if (valore == nullptr || (dynamic_cast<rep::DataField *>(valore) == nullptr &&
                                      dynamic_cast<rep::Expression *>(valore) == nullptr))
                continue;
            for (const auto &other : band->Elements()) {
                auto *label = dynamic_cast<rep::Label *>(other.get());
                if (label == nullptr || !label->GetFont().bold) continue; // captions are bold
                // The gap may be slightly negative, since boxes can overlap by up to 0.6 mm. The
                // shared width must be at least half the value's: a caption from 100 to 120 over a
                // value from 105 to 135 shares 15 of 30 mm and matches, while boxes side by side
                // give a negative width and do not.
                const double gap = valore->Top() - (label->Top() + label->Height());
                const double across =
                    std::min(label->Left() + label->Width(), valore->Left() + valore->Width()) -
                    std::max(label->Left(), valore->Left());
                if (label->Top() < valore->Top() && gap > -0.6 && gap < kSotto &&
                    across >= valore->Width() / 2)
                    valori[label].append(valore);
            }
        }
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            if (it.value().size() == 1 && it.value().front()->Alignment() == rep::Align::Right)
                it.key()->SetAlignment(rep::Align::Right);
    }
}

app::ReportJob JobDocumento(ReportForm &layout, const db::Dataset &testata, const QString &intestatario)
{
    DidascalieSuiValori(layout.QuickRep1);
    app::ReportJob job = layout.Job();
    // Replaces whatever description the layout's own job carried, so exactly these two lines
    // remain.
    job.description = QStringList{RigaDocumento(testata), intestatario};
    return job;
}

// --- Calling windows ----------------------------------------------------------------------------------

db::Dataset &FinestraAperta(db::Dataset *righe, const QString &finestra)
{
    // The null test must come first. The reference returned is the caller's own dataset, not a
    // copy.
    if (righe == nullptr || !righe->Active())
        throw db::Error(QStringLiteral("Aprire \"%1\" per stampare.").arg(finestra));
    return *righe;
}

const QString kNienteDaStampare = QStringLiteral("Nessun dato da stampare.");

db::Dataset &RigheDaStampare(bool finestraAperta, db::Dataset *righe, const QString &finestra)
{
    // Passing null makes FinestraAperta throw, so this return never yields a dataset; it only
    // reuses the message that names the window.
    if (!finestraAperta) return FinestraAperta(nullptr, finestra);
    if (righe == nullptr || !righe->Active()) throw db::Error(kNienteDaStampare);
    return *righe;
}

void Rilega(ReportForm &form, db::Dataset &righe, const QStringList &campi)
{
    rep::Report &report = form.QuickRep1;
    // Adopt hands the new source to the form, which keeps it for the elements that point to it.
    rep::DataSource *nuove = form.Adopt(std::make_unique<rep::DatasetSource>(righe));
    // The old source has to be fetched and rebound before SetSource puts the new one in its place.
    if (rep::DataSource *vecchie = report.Source()) report.Rebind(vecchie, nuove);
    report.SetSource(nuove);
    rep::DataSource *assente = nullptr;
    for (const QString &nome : campi) {
        auto &campo = report.Get<rep::DataField>(nome);
        if (righe.FindField(campo.Field()) != nullptr) {
            campo.SetSource(nuove);
            continue;
        }
        // Made at the first missing column and shared by all the later ones, so a report whose
        // columns are all present creates none.
        if (assente == nullptr) assente = form.Adopt(std::make_unique<ColonnaAssente>());
        campo.SetSource(assente);
    }
}

// --- Document lists -------------------------------------------------------------------------------

DocumentoCercato DocumentoCorrente(const db::Dataset &documenti)
{
    // Copies the texts out of the current row, so the result does not follow the dataset when it
    // moves.
    DocumentoCercato documento;
    documento.tipoDoc = Testo(documenti, QStringLiteral("TipoDoc"));
    documento.numDoc = Testo(documenti, QStringLiteral("NumDoc"));
    documento.dataDoc = Testo(documenti, QStringLiteral("DataDoc"));
    documento.nominativo = Testo(documenti, QStringLiteral("Nominativo"));
    documento.aggiuntiva = Testo(documenti, QStringLiteral("Aggiuntiva"));
    documento.descrizione = Testo(documenti, QStringLiteral("Descrizione"));
    documento.serieprima = Testo(documenti, QStringLiteral("Serieprima"));
    return documento;
}

QString RigaDocumentoCercato(const DocumentoCercato &documento)
{
    return documento.tipoDoc + QStringLiteral(" nr. ") + documento.numDoc + QStringLiteral(" del ") +
           documento.dataDoc + QStringLiteral(" - ") + documento.nominativo;
}

QString NumeroDocumenti(int selezionati)
{
    return QStringLiteral("Nr.") + QString::number(selezionati) + QStringLiteral(" Documenti");
}

QString SottotitoloListaCarico(const DocumentoCercato &documento, int selezionati)
{
    // With nothing selected the current document still names the list. The space is added even
    // when Aggiuntiva is empty.
    if (selezionati < 2) return RigaDocumentoCercato(documento) + QLatin1Char(' ') + documento.aggiuntiva;
    return NumeroDocumenti(selezionati);
}

QString SottotitoloListaTesto(const DocumentoCercato &documento, int selezionati)
{
    // Unlike SottotitoloListaCarico, no selection counts as a number here and gives "Nr.0
    // Documenti".
    return selezionati == 1 ? RigaDocumentoCercato(documento) : NumeroDocumenti(selezionati);
}

QString SottotitoloDocumento(const QString &modello, const QString &numero, const QString &data,
                             const QString &intestatario)
{
    // Takes no series argument, so a caller that wants one printed has to include it in numero.
    return modello + QStringLiteral(" nr. ") + numero + QStringLiteral(" del ") + data +
           QStringLiteral(" - ") + intestatario;
}

QString TitoloConsegnaDocumento(const DocumentoCercato &documento)
{
    // There is no space after "nr." here, unlike in RigaDocumentoCercato: number 12 prints as
    // "nr.12", not "nr. 12".
    return documento.descrizione + QStringLiteral(" nr.") + documento.numDoc + QStringLiteral(" del ") +
           documento.dataDoc + QStringLiteral(" - ") + documento.nominativo;
}

} // namespace printing
