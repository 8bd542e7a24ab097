/*
 * Shows one article's movements under one causale and lets the user open a row's document or
 * correct its quantity. Prepara picks the SQL and binds its parameters, then Apri opens Query1 and
 * sets the columns; until then the window has no rows, since the constructor only builds widgets
 * and opens shared datasets. Partner names are looked up row by row in the query's OnCalcFields. A
 * correction starts in RettificaClick, which reveals the quantity field, and ends in AccettaClick,
 * which submits the change and runs Apri again. m_quantita and m_rifiuto carry the state between
 * those two clicks and the field's own check.
 */
#include "warehouse/Movimenti.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "warehouse/ApriDocumento.h"
#include "warehouse/Giacenze.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

using db::FieldType;
namespace giacenze = warehouse::giacenze;

void TFMovimenti::BuildUi()
{
    setWindowTitle(QStringLiteral("Movimentazione Articolo"));
    Query1 = new db::Query(Dati->Database2, this);
    // The session's display format may be empty; prices and value discounts then fall back to two
    // decimals with thousands separators.
    const QString formato = [] {
        const QString f = app::CurrentSession().formats.display;
        return f.isEmpty() ? QStringLiteral("###,###,##0.00") : f;
    }();
    Query1->AddField(QStringLiteral("PREZZO")).SetDisplayFormat(formato);
    Query1->AddField(QStringLiteral("SCONTO")).SetDisplayFormat(formato);
    for (const char *campo : {"SC1", "SC2", "SC3", "SC4"})
        Query1->AddField(QLatin1String(campo)).SetDisplayFormat(QStringLiteral("##0.00"));
    for (const char *campo : {"QUANTITA", "OMAGGIO"})
        Query1->AddField(QLatin1String(campo)).SetDisplayFormat(QStringLiteral("####0.00"));
    // These two fields are not columns of the SQL: OnCalcFields fills them. INT is declared even
    // when the service setting is off, and then simply stays unset and gets no column in Apri.
    Query1->AddCalcField(QStringLiteral("Nominativo"), FieldType::String, 30);
    Query1->AddCalcField(QStringLiteral("INT"), FieldType::String, 2);
    // Runs its own SELECTs for the row being calculated, so a long list costs at least one extra
    // query per row. COD_MAS leads to the FONTE of its master account, and FONTE decides in which
    // table COD_SUB has to be looked up.
    Query1->OnCalcFields = [](db::Dataset &d) {
        db::Database &main = *Dati->Database2;
        const QString fonte = main.SelectValue(QStringLiteral("SELECT FONTE FROM MASTRI WHERE COD_MAS = ?"),
                                               {d.FieldByName(QStringLiteral("COD_MAS")).AsInteger()})
                                  .toString();
        const int codSub = d.FieldByName(QStringLiteral("COD_SUB")).AsInteger();
        QVariant nominativo;
        // A table name cannot be a bound parameter, so it is put into the SQL text, and only after
        // FONTE has matched one of two fixed words: "Clienti" reads CLIENTI, "Fornitori" reads
        // FORNITORI. Both are searched by COD_CLI.
        if (fonte == QLatin1String("Clienti") || fonte == QLatin1String("Fornitori"))
            nominativo = main.SelectValue(
                QStringLiteral("SELECT NOMINATIVO FROM %1 WHERE COD_CLI = ?").arg(fonte.toUpper()), {codSub});
        else if (fonte == QLatin1String("Sottoconti"))
            nominativo = main.SelectValue(
                QStringLiteral("SELECT SOTTOCONTO FROM SOTTOCONTI WHERE COD_SUB = ?"), {codSub});
        // With any other FONTE, or no master account found, the variant is still invalid and the
        // name is set to no value.
        d.FieldByName(QStringLiteral("Nominativo")).SetValue(nominativo);
        if (app::SettingYes(QStringLiteral("GESTIONEASSISTENZA")))
            d.FieldByName(QStringLiteral("INT"))
                .SetValue(
                    main.SelectValue(QStringLiteral("select tipo_int from schede where serieprima=?"),
                                     {d.FieldByName(QStringLiteral("RIFERIMENTOFATTURA")).AsInteger()}));
    };

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query1);
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFMovimenti::ApriDocumento);
    Quantita = new QLineEdit(this);
    Accetta = new QPushButton(QStringLiteral("&Accetta "), this);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    // In a QDialog, Enter in a line edit clicks an auto-default button. Without this, confirming a
    // quantity with Enter could press one of the buttons as well.
    for (QPushButton *b : {Accetta, Stampa, Esci})
        b->setAutoDefault(false);
    Quantita->setVisible(false);
    Accetta->setVisible(false);
    ui::SetCancelButton(this, Esci);
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
    connect(Accetta, &QPushButton::clicked, this, &TFMovimenti::AccettaClick);
    // editingFinished comes both with Enter and when the field loses the focus. The check is
    // skipped while the field is hidden, and while AccettaClick is already showing its own
    // refusal, which would otherwise bring up a second message.
    connect(Quantita, &QLineEdit::editingFinished, this, [this] {
        if (!Quantita->isVisible() || m_rifiuto) return;
        if (const auto q = giacenze::LeggiQuantita(Quantita->text())) {
            // A readable entry is kept in its normal form, and the setText at the end writes that
            // form back into the field.
            m_quantita = giacenze::FormatoQuantita(*q);
        } else if (Quantita->text() != m_quantita) {
            // Not a number: the data layer's message, and the last quantity stays.
            const QString testo = Quantita->text();
            // The old text goes back before the message opens. The message takes the focus and can
            // fire editingFinished again; by then the text equals m_quantita, so no second message
            // follows.
            Quantita->setText(m_quantita);
            ui::ShowError(db::Error(QStringLiteral("'%1' non è un valore numerico valido").arg(testo)));
        }
        Quantita->setText(m_quantita);
    });

    auto *menuBar = new QMenuBar(this);
    QMenu *menu = menuBar->addMenu(QStringLiteral("&Movimenti"));
    RettificaQuantita1 = menu->addAction(QString::fromUtf8("Rettifica Quantità"));
    connect(RettificaQuantita1, &QAction::triggered, this, &TFMovimenti::RettificaClick);

    auto *riga = new QHBoxLayout;
    riga->addWidget(Quantita);
    riga->addWidget(Accetta);
    riga->addStretch(1);
    riga->addWidget(Stampa);
    riga->addWidget(Esci);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(riga);
    resize(900, 380);
}

// No movement is read here: Query1 gets its SQL in Prepara, which the caller must run before
// showing the window.
TFMovimenti::TFMovimenti(QWidget *owner) : QDialog(owner)
{
    BuildUi();
    ui::Guarded([] {
        for (db::Dataset *d :
             {static_cast<db::Dataset *>(Dati->Clienti), static_cast<db::Dataset *>(Dati->Fornitori)})
            TDati::OpenShared(d);
    });
}

TFMovimenti::~TFMovimenti() = default;

// The SQL depends on both flags, and Inizio and Fine are bound only when periodo is true;
// otherwise dal and al are ignored. Nothing is caught here, so an error while opening the query
// reaches the caller.
void TFMovimenti::Prepara(int articolo, const QString &causale, bool media, bool periodo, const QDate &dal,
                          const QDate &al)
{
    m_articolo = articolo;
    Query1->Close();
    Query1->SetSQL(giacenze::SqlMovimentiCausale(media, periodo));
    Query1->ParamByName(QStringLiteral("Articolo")).SetValue(articolo);
    Query1->ParamByName(QStringLiteral("Causale")).SetValue(causale);
    if (periodo) {
        // The first day counts from midnight, so a movement registered at 08:30 on dal is
        // included; FineGiornata gives the matching bound for al.
        Query1->ParamByName(QStringLiteral("Inizio")).SetValue(QDateTime(dal, QTime(0, 0)));
        Query1->ParamByName(QStringLiteral("Fine")).SetValue(giacenze::FineGiornata(al));
    }
    Apri();
}

// Closes and reopens the query with the SQL and parameters already in place. Prepara uses it for
// the first load and AccettaClick to reload after a correction, so it must not depend on anything
// but what Prepara has set.
void TFMovimenti::Apri()
{
    Query1->Close();
    Query1->Open();
    QList<ui::GridColumn> colonne{{QStringLiteral("TIPODOC"), QStringLiteral("Tipo Documento")},
                                  {QStringLiteral("Nominativo"), QStringLiteral("Nominativo")},
                                  {QStringLiteral("NUMDOC"), QStringLiteral("Numero")},
                                  {QStringLiteral("DATADOC"), QStringLiteral("Data")},
                                  {QStringLiteral("QUANTITA"), QString::fromUtf8("Quantità")},
                                  {QStringLiteral("OMAGGIO"), QStringLiteral("Omaggio")},
                                  {QStringLiteral("PREZZO"), QStringLiteral("Prezzo Iva E.")},
                                  {QStringLiteral("SC1"), QStringLiteral("Sc1%")},
                                  {QStringLiteral("SC2"), QStringLiteral("Sc2%")},
                                  {QStringLiteral("SC3"), QStringLiteral("Sc3%")},
                                  {QStringLiteral("SC4"), QStringLiteral("Sc4%")},
                                  {QStringLiteral("SCONTO"), QStringLiteral("Sc.Valore")},
                                  {QStringLiteral("MAGAZZINO"), QStringLiteral("Mag")}};
    // The same setting that makes OnCalcFields fill INT, so the column does not appear empty for
    // want of it.
    if (app::SettingYes(QStringLiteral("GESTIONEASSISTENZA")))
        colonne << ui::GridColumn{QStringLiteral("INT"), QStringLiteral("Int.")};
    DBGrid1->SetColumns(colonne);
}

void TFMovimenti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Read again at each show. RettificaClick tests the action's enabled state, so this line is
    // what keeps a locked session from correcting quantities.
    RettificaQuantita1->setEnabled(!app::CurrentSession().flags.bloccoChiusura);
    DBGrid1->setFocus();
}

void TFMovimenti::ApriDocumento()
{
    if (!Query1->Active() || Query1->IsEmpty()) return;
    if (app::CurrentSession().flags.bloccoChiusura) return; // a profile locked by the closing opens nothing
    ui::Guarded([&] {
        const warehouse::DocumentoRegistrato documento = warehouse::DocumentoDellaRiga(*Query1);
        // Nothing more to do when the document was not opened, or when the row leads to a scheda:
        // the steps below need a TFDocumenti form.
        if (warehouse::ApriDocumento(this, *Dati, documento) != warehouse::EsitoApertura::Aperto ||
            documento.scheda)
            return;
        // The document form on its lines, at this article.
        const QList<TFDocumenti *> aperti = findChildren<TFDocumenti *>(Qt::FindDirectChildrenOnly);
        if (aperti.isEmpty()) return;
        // ApriDocumento returns only an outcome, so the form is looked for among this window's
        // direct children. They are listed in the order they were added: with several documents
        // open, the last is the newest.
        TFDocumenti *form = aperti.last();
        form->PageControl1->setCurrentWidget(form->TabDistinta);
        // The lines table can be missing or closed; the form then stays on its lines page without
        // being moved to the article.
        if (db::Table *righe = form->Righe(); righe && righe->Active())
            righe->Locate(QStringLiteral("CodiceArticolo"), m_articolo);
        // This is the document form's grid, not the list of this window.
        form->DBGrid1->setFocus();
    });
}

void TFMovimenti::RettificaClick()
{
    if (!RettificaQuantita1->isEnabled() || !Query1->Active() || Query1->IsEmpty()) return;
    // Starts from the quantity of the current row and stores it in m_quantita too, so a first
    // entry that is not a number falls back to the row's own value.
    m_quantita = giacenze::FormatoQuantita(Query1->FieldByName(QStringLiteral("QUANTITA")).AsFloat());
    Quantita->setText(m_quantita);
    Quantita->setVisible(true);
    Accetta->setVisible(true);
    Quantita->setFocus();
}

// The row must still be the one RettificaClick started from, because its key and old quantities
// are read from Query1 only now. Success and refusal end the same way: the field is hidden and the
// list reloaded.
void TFMovimenti::AccettaClick()
{
    try {
        const auto quantita = giacenze::LeggiQuantita(Quantita->text());
        if (!quantita)
            throw db::Error(QStringLiteral("'") + Quantita->text() +
                            QStringLiteral("' non è un numero valido"));
        // Compared with the line as the list shows it: one changed elsewhere since is refused.
        giacenze::RettificaQuantita(*Dati->Database2,
                                    Query1->FieldByName(QStringLiteral("SERIEMAG")).AsInteger(),
                                    Query1->FieldByName(QStringLiteral("QUANTITA")).AsFloat(),
                                    Query1->FieldByName(QStringLiteral("OMAGGIO")).AsFloat(), *quantita);
    } catch (const std::exception &errore) {
        // The flag returns to its former value when this block is left, so later entries are
        // checked again.
        const QScopedValueRollback rifiuto(m_rifiuto, true);
        // Only a db::Error adds its text on a second line; any other exception shows the fixed
        // sentence alone.
        const auto *motivo = dynamic_cast<const db::Error *>(&errore);
        ui::MessageDlg(
            QStringLiteral("Errore durante la cancellazione della segnalazione. Operazione Annullata") +
                (motivo ? QLatin1Char('\n') + motivo->Message() : QString()),
            ui::DialogType::Warning, ui::mbOk);
    }
    Quantita->setVisible(false);
    Accetta->setVisible(false);
    // Reloading after a refusal matters too: if the line was changed elsewhere, the list now shows
    // the quantity a new attempt will be compared with.
    ui::Guarded([&] { Apri(); });
}
