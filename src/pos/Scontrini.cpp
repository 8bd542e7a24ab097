/*
 * Connects the till hooks of app::Cassa to the payment dialog and to the functions that issue
 * receipts. RegistraScontrini stores them, so it has to run before the hooks are called. For a
 * document, control goes from the dialog to the settings and options, then to the rows read from
 * the document's tables, and ends in EmettiScontrino together with the dialog's answer. A deposit
 * has no dialog here and goes from the settings straight to EmettiAcconto.
 */
#include "pos/Scontrini.h"

#include "app/Cassa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "platform/db/Error.h"
#include "platform/ui/Modal.h"
#include "pos/EmissioneScontrino.h"
#include "pos/Monitor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>

namespace pos {

namespace {

// "Timing Cassa" and the counter, over the bottom of the owner while the lines go out; the
// counter repaints at once, since the interface is not served during the send.
class ContatoreCassa {
public:
    explicit ContatoreCassa(QWidget *owner)
    {
        // Without an owner no panel is built and both pointers stay null; Passo then still reports
        // its step to OsservaContatore.
        if (!owner) return;
        m_pannello = new QWidget(owner);
        auto *layout = new QHBoxLayout(m_pannello);
        layout->addWidget(new QLabel(QStringLiteral("Timing Cassa"), m_pannello));
        m_contatore = new QLabel(m_pannello);
        m_contatore->setMinimumWidth(40);
        layout->addWidget(m_contatore);
        m_pannello->adjustSize();
        m_pannello->move(8, owner->height() - m_pannello->height() - 8);
        m_pannello->show();
        m_pannello->raise();
    }
    // The panel is a child of the owner, which may delete it first; the QPointer is then null, and
    // deleting null does nothing.
    ~ContatoreCassa() { delete m_pannello.data(); }
    void Passo(int passo)
    {
        if (m_contatore) {
            m_contatore->setText(QString::number(passo));
            m_contatore->repaint();
        }
        if (OsservaContatore) OsservaContatore(passo);
    }

private:
    QPointer<QWidget> m_pannello;
    QPointer<QLabel> m_contatore;
};

// Copies the inputs before ShowModal and reads the answer from the form after it returns. The
// state of the check box comes back whether or not the payment was confirmed.
app::EsitoPagamento MostraPagamento(QWidget *owner, const app::DatiPagamento &dati)
{
    TFMonitor form(owner);
    form.Modello = dati.modello;
    form.MostraPagamenti = dati.mostraPagamenti;
    form.AbilitaSospeso = dati.abilitaSospeso;
    form.Serieprima = dati.serieprima;
    form.CodMastro = dati.codMastro;
    form.Segno = dati.segno;
    form.Totale = dati.totale;
    ui::ShowModal(&form);
    return app::EsitoPagamento{form.Confermato, form.CheckAnalitico->isChecked()};
}

} // namespace

void RegistraScontrini()
{
    app::Cassa::Pagamento = MostraPagamento;

    app::Cassa::ScontrinoDocumento = [](QWidget *owner, const app::DatiScontrino &dati) {
        // The cast gives null for a null owner as well as for another kind of window, so both end
        // in the error before the dialog appears.
        auto *documento = qobject_cast<TFDocumenti *>(owner);
        if (!documento || !documento->Tabelle())
            throw db::Error(QStringLiteral("Scontrino fiscale: il documento non è disponibile"));
        app::DatiPagamento pagamento;
        pagamento.modello = dati.modello;
        pagamento.mostraPagamenti = false;
        pagamento.abilitaSospeso = !dati.pagamentoImmediato;
        pagamento.serieprima = dati.serieprima;
        pagamento.codMastro = dati.codMastro;
        pagamento.segno = dati.segno;
        pagamento.totale = dati.utilizzoCrediti;
        // A payment that is not confirmed does not end the function: the flag travels on to
        // EmettiScontrino.
        const app::EsitoPagamento esito = MostraPagamento(owner, pagamento);

        const ImpostazioniCassa impostazioni = LeggiImpostazioni(*Dati);
        const OpzioniScontrino opzioni =
            LeggiOpzioni(*Dati->Database2, app::Setting(QStringLiteral("Divisa")), impostazioni);
        const DocumentoScontrino righe = LeggiDocumento(*documento->Tabelle(), *Dati->Database2);
        ContatoreCassa contatore(impostazioni.modello == QLatin1String("IBM Entry 01") ? owner : nullptr);
        Invio invio;
        invio.riprova = ChiediRiprova;
        // The lambda refers to contatore, which is declared before invio and therefore outlives
        // it.
        invio.avanzamento = [&contatore](int passo) { contatore.Passo(passo); };
        EmettiScontrino(impostazioni, righe, opzioni, esito.confermato, esito.analitico, invio);
    };

    app::Cassa::ScontrinoAcconto = [](QWidget *, bool conferma, bool, const Money &importo) {
        const ImpostazioniCassa impostazioni = LeggiImpostazioni(*Dati);
        const OpzioniScontrino opzioni =
            LeggiOpzioni(*Dati->Database2, app::Setting(QStringLiteral("Divisa")), impostazioni);
        Invio invio;
        invio.riprova = ChiediRiprova;
        EmettiAcconto(impostazioni, opzioni, conferma, importo.ToDouble(), invio);
    };
}

} // namespace pos
