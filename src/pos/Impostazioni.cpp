/*
 * Builds the tabbed dialog that edits the settings of the optical reader, the tills and the
 * scales, and copies part of them into the user's saved profile. The page builders bind their
 * controls straight to two shared records, Dati->Preferiti and Dati->Puntatori, so the dialog
 * holds no values of its own. The first show opens an editing session on Database2 and puts both
 * records in edit mode. Confirming posts them, copies the Preferiti columns listed in
 * ColonnePeriferiche() into the profile row and then confirms the session; cancelling leaves the
 * session and drops the edits.
 */
#include "pos/Impostazioni.h"

#include "app/Dati.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "pos/Periferiche.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pos {

namespace {

// Qt file dialog filter: the two entries are separated by ";;" and the patterns inside the
// parentheses by a space. Only the reader's data file uses it; the program fields take
// ui::ProgramFilter().
const QString kFileDati = QStringLiteral("File Dati (*.txt *.dat);;Tutti (*.*)");

// Insert counts as editing too, so a record that is still being added is not sent Edit() and does
// get posted on confirm.
bool Editing(const db::Dataset &dataset)
{
    return dataset.State() == db::DataSetState::Edit || dataset.State() == db::DataSetState::Insert;
}

// What the saved profile keeps of each column.
enum class Copia { Testo, SiNo, Intero };

// Decides by column name, not by the field's own type. The comparison is case-sensitive and
// receives the spellings of ColonnePeriferiche(), so a name has to be written identically in both
// places. A column found in neither list falls through to text, which means a new numeric or
// yes/no column must be added here as well as there.
Copia ComeCopiare(const QString &colonna)
{
    // PosTipoRS is absent although its choices are "232" and "485": it is saved as text.
    static const QStringList interi{QStringLiteral("PortaCassa"),  QStringLiteral("BaudCassa"),
                                    QStringLiteral("PosNrCasse"),  QStringLiteral("PosListino1"),
                                    QStringLiteral("PosListino2"), QStringLiteral("Timeout")};
    static const QStringList siNo{QStringLiteral("DettaglioScontrino"), QStringLiteral("PosManut"),
                                  QStringLiteral("PosBatch"),           QStringLiteral("CostoFIFO"),
                                  QStringLiteral("CostoFIFOBil"),       QStringLiteral("IdScontrino"),
                                  QStringLiteral("ProponiUltimo")};
    if (interi.contains(colonna)) return Copia::Intero;
    if (siNo.contains(colonna)) return Copia::SiNo;
    return Copia::Testo;
}

// A field with its "Sfoglia..." button: the file chosen goes into the field, the record put in
// edit mode first.
QWidget *ConSfoglia(QWidget *parent, db::Dataset *dataset, const QString &colonna, const QString &filtro,
                    const QString &testo = QStringLiteral("Sfoglia..."))
{
    // The container owns the edit and the button, so deleting the page removes them together. The
    // edit carries the plain column name as its object name and the button the same name after
    // "Sfoglia", for example "PosTxDati" and "SfogliaPosTxDati".
    auto *riga = new QWidget(parent);
    auto *layout = new QHBoxLayout(riga);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *campo = new ui::DBEdit(dataset, colonna, riga);
    campo->setObjectName(colonna);
    auto *sfoglia = new QPushButton(testo, riga);
    sfoglia->setObjectName(QStringLiteral("Sfoglia") + colonna);
    layout->addWidget(campo, 1);
    layout->addWidget(sfoglia);
    // The lambda outlives this function, so it captures the dataset pointer and the strings by
    // value. With riga as context object the connection ends when the row is destroyed; the
    // dataset itself has to live at least as long as the row.
    QObject::connect(sfoglia, &QPushButton::clicked, riga, [dataset, colonna, filtro] {
        // The current field value is handed to the file dialog and the same variable brings back
        // the choice. When the dialog returns false the function leaves before touching the
        // record, so a cancelled choice changes neither the value nor the edit state.
        QString percorso = dataset->FieldByName(colonna).AsString();
        if (!ui::OpenFileName(QString(), filtro, percorso)) return;
        ui::Guarded([&] {
            // Normally the dialog's first show has already put the record in edit mode. The test
            // covers a record that is not, and avoids calling Edit() on one that already is.
            if (!Editing(*dataset)) dataset->Edit();
            dataset->FieldByName(colonna).SetAsString(percorso);
        });
    });
    return riga;
}

ui::DBEdit *Campo(QWidget *parent, db::Dataset *dataset, const QString &colonna)
{
    auto *campo = new ui::DBEdit(dataset, colonna, parent);
    campo->setObjectName(colonna);
    return campo;
}

ui::DBCheckBox *Casella(QWidget *parent, const QString &testo, db::Dataset *dataset, const QString &colonna)
{
    auto *casella = new ui::DBCheckBox(testo, dataset, colonna, parent);
    casella->setObjectName(colonna);
    return casella;
}

// The choices are loaded before the field is bound. They are plain texts, also for columns that
// the profile copy later reads as integers.
ui::DBComboBox *Scelta(QWidget *parent, db::Dataset *dataset, const QString &colonna, const QStringList &voci)
{
    auto *scelta = new ui::DBComboBox(parent);
    scelta->setObjectName(colonna);
    scelta->SetItems(voci);
    scelta->SetField(dataset, colonna);
    return scelta;
}

// The choices come from the Dati->Modelli dataset instead of a fixed list, and the target is fixed
// to Dati->Preferiti, so this helper cannot serve a Puntatori column.
ui::DBLookupCombo *Modello(QWidget *parent, const QString &colonna)
{
    auto *modello = new ui::DBLookupCombo(parent);
    modello->setObjectName(colonna);
    modello->SetList(Dati->Modelli, QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE"));
    modello->SetField(Dati->Preferiti, colonna);
    return modello;
}

// This page is the only one that mixes the two records: the reader type belongs to Preferiti,
// while the PENNA columns belong to Puntatori. Of its fields only LettoreOttico is therefore
// copied to the user profile; the others are saved just by posting Puntatori.
QWidget *PaginaLettore(QWidget *parent)
{
    auto *pagina = new QWidget(parent);
    auto *form = new QFormLayout(pagina);
    db::Dataset *p = Dati->Preferiti;
    db::Dataset *s = Dati->Puntatori;
    form->addRow(QStringLiteral("Tipo"),
                 Scelta(pagina, p, QStringLiteral("LettoreOttico"),
                        {QStringLiteral("Generico"), QStringLiteral("ASAC Tiddy"),
                         QStringLiteral("Formula73x"), QStringLiteral("Formula734")}));
    form->addRow(QStringLiteral("Nome Procedura"),
                 ConSfoglia(pagina, s, QStringLiteral("PENNAPROCEDURA"), ui::ProgramFilter(),
                            QStringLiteral("&Sfoglia...")));
    form->addRow(Casella(pagina, QStringLiteral("Esegui programma prima della lettura dati"), s,
                         QStringLiteral("PENNAESEGUI")));
    form->addRow(
        QStringLiteral("Nome File (formato ASCII)"),
        ConSfoglia(pagina, s, QStringLiteral("PENNAFILE"), kFileDati, QStringLiteral("&Sfoglia...")));
    form->addRow(QStringLiteral("Posizione Inizio Codice"),
                 Campo(pagina, s, QStringLiteral("PENNAINIZIOCODICE")));
    form->addRow(QStringLiteral("Lunghezza Codice"),
                 Campo(pagina, s, QStringLiteral("PENNALUNGHEZZACODICE")));
    form->addRow(QStringLiteral("Posizione Inizio Quantità"),
                 Campo(pagina, s, QStringLiteral("PENNAINIZIOQUANTITA")));
    form->addRow(QStringLiteral("Lunghezza Quantità"),
                 Campo(pagina, s, QStringLiteral("PENNALUNGHEZZAQUANTITA")));
    // FileArticoli.h names this same column as the source of OpzioniFile::pennaImporta, so the
    // setting is not confined to the reader.
    form->addRow(Casella(pagina, QStringLiteral("Adatta codici ean USA a standard EAN13"), s,
                         QStringLiteral("PENNAIMPORTA")));
    form->addRow(Casella(pagina,
                         QStringLiteral("Non valorizzare i movimenti acquisiti con il lettore ottico"), s,
                         QStringLiteral("PENNAVALORIZZA")));
    form->addRow(Casella(pagina, QStringLiteral("Interpreta codici numerici brevi (4 cifre) come PLU"), s,
                         QStringLiteral("PENNAPLU")));
    form->addRow(Casella(pagina, QStringLiteral("Calcola quantità/prezzo per codici tipo EAN2 "), s,
                         QStringLiteral("PENNAEAN2")));
    return pagina;
}

// Every control here is bound to Preferiti, so a field added to this page reaches the user profile
// only if its column is also put in ColonnePeriferiche().
QWidget *PaginaCasse(QWidget *parent)
{
    auto *pagina = new QWidget(parent);
    auto *form = new QFormLayout(pagina);
    db::Dataset *p = Dati->Preferiti;
    QStringList modelli;
    // The names come from the table of supported tills, so a model added there shows up here
    // without touching this page. The scales page does the same with its own table.
    for (const ModelloCassa &m : ModelliCassa())
        modelli << m.nome;
    form->addRow(QStringLiteral("Modello/Interfaccia"),
                 Scelta(pagina, p, QStringLiteral("ModelloCassa"), modelli));
    // The choices are digits as text, but PortaCassa and BaudCassa are copied to the profile
    // through AsInteger. A choice such as "COM1" would not fit that copy.
    form->addRow(QStringLiteral("COM"), Scelta(pagina, p, QStringLiteral("PortaCassa"),
                                               {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                QStringLiteral("4"), QStringLiteral("5")}));
    form->addRow(QStringLiteral("Tipo RS"), Scelta(pagina, p, QStringLiteral("PosTipoRS"),
                                                   {QStringLiteral("232"), QStringLiteral("485")}));
    form->addRow(QStringLiteral("Velocità"), Scelta(pagina, p, QStringLiteral("BaudCassa"),
                                                    {QStringLiteral("2400"), QStringLiteral("4800"),
                                                     QStringLiteral("9600"), QStringLiteral("19200")}));
    form->addRow(QStringLiteral("Nr.Casse"), Campo(pagina, p, QStringLiteral("PosNrCasse")));
    // "Codice" is a stored value as well as a label: the soloCodice option in FileArticoli.h is
    // described by this exact word, so translating or rewording it would change what gets
    // compared.
    form->addRow(QStringLiteral("Informazioni Scontrino"),
                 Scelta(pagina, p, QStringLiteral("InformazioniScontrino"),
                        {QStringLiteral("Codice"), QStringLiteral("Descrizione")}));
    form->addRow(QStringLiteral("Procedura  di trasmissione dati"),
                 ConSfoglia(pagina, p, QStringLiteral("PosTxDati"), ui::ProgramFilter()));
    form->addRow(QStringLiteral("Parametri"), Campo(pagina, p, QStringLiteral("PosParamTx")));
    form->addRow(QStringLiteral("Procedura  di ricezione dati"),
                 ConSfoglia(pagina, p, QStringLiteral("PosRxDati"), ui::ProgramFilter()));
    form->addRow(QStringLiteral("Parametri"), Campo(pagina, p, QStringLiteral("PosParamRx")));
    form->addRow(QStringLiteral("Procedura  di ricezione scontrino"),
                 ConSfoglia(pagina, p, QStringLiteral("PosRxScontrino"), ui::ProgramFilter()));
    form->addRow(QStringLiteral("Parametri"), Campo(pagina, p, QStringLiteral("PosParamScontrino")));
    form->addRow(QStringLiteral("Nome file variazioni"), Campo(pagina, p, QStringLiteral("PosInput")));
    form->addRow(QStringLiteral("Nome file venduto"), Campo(pagina, p, QStringLiteral("PosOutput")));
    form->addRow(QStringLiteral("Nome file scontrino"), Campo(pagina, p, QStringLiteral("PosScontrino")));
    form->addRow(QStringLiteral("Modello archiviazione venduto"),
                 Modello(pagina, QStringLiteral("ModelloVendite")));
    form->addRow(QStringLiteral("Posizione archiviazione file venduto"),
                 Campo(pagina, p, QStringLiteral("PathChiusure")));
    form->addRow(QStringLiteral("Timeout"), Campo(pagina, p, QStringLiteral("Timeout")));
    form->addRow(
        Casella(pagina,
                QStringLiteral("Stampa scontrino analitico (nel caso di utilizzo cassa come stampante "
                               "fiscale)"),
                p, QStringLiteral("DettaglioScontrino")));
    form->addRow(Casella(pagina, QStringLiteral("Stampa Id Transazione"), p, QStringLiteral("IdScontrino")));
    form->addRow(Casella(pagina, QStringLiteral("Attiva comunicazione casse singolarmente"), p,
                         QStringLiteral("PosBatch")));
    form->addRow(Casella(pagina, QStringLiteral("Valorizza costo del venduto col metodo FIFO (costo scorte)"),
                         p, QStringLiteral("CostoFIFO")));
    return pagina;
}

// Mirrors the till page with the Bil columns, again all in Preferiti. There is no receipt
// procedure, port or speed here.
QWidget *PaginaBilance(QWidget *parent)
{
    auto *pagina = new QWidget(parent);
    auto *form = new QFormLayout(pagina);
    db::Dataset *p = Dati->Preferiti;
    QStringList modelli;
    for (const ModelloBilancia &m : ModelliBilancia())
        modelli << m.nome;
    form->addRow(QStringLiteral("Modello/Interfaccia"),
                 Scelta(pagina, p, QStringLiteral("ModelloBilancia"), modelli));
    form->addRow(QStringLiteral("Procedura  di trasmissione dati"),
                 ConSfoglia(pagina, p, QStringLiteral("BilTxDati"), ui::ProgramFilter()));
    form->addRow(QStringLiteral("Parametri"), Campo(pagina, p, QStringLiteral("BilParamTx")));
    form->addRow(QStringLiteral("Procedura  di ricezione dati"),
                 ConSfoglia(pagina, p, QStringLiteral("BilRxDati"), ui::ProgramFilter()));
    form->addRow(QStringLiteral("Parametri"), Campo(pagina, p, QStringLiteral("BilParamRx")));
    form->addRow(QStringLiteral("Nome file variazioni"), Campo(pagina, p, QStringLiteral("BilInput")));
    form->addRow(QStringLiteral("Nome file venduto"), Campo(pagina, p, QStringLiteral("BilOutput")));
    form->addRow(QStringLiteral("Modello archiviazione venduto"),
                 Modello(pagina, QStringLiteral("ModelloVenditeBil")));
    form->addRow(QStringLiteral("Posizione archiviazione file venduto"),
                 Campo(pagina, p, QStringLiteral("PathChiusureBil")));
    form->addRow(Casella(pagina, QStringLiteral("Valorizza costo del venduto col metodo FIFO (costo scorte)"),
                         p, QStringLiteral("CostoFifoBil")));
    return pagina;
}

} // namespace

// The list of Preferiti columns that make up the profile copy; its order is also the order of the
// assignments in the UPDATE. It is wider than the dialog: PosListino1, PosListino2, PosManut and
// ProponiUltimo have no control on these pages but are copied with the rest. The Puntatori columns
// do not belong here, because the copy looks up every name in Preferiti.
const QStringList &ColonnePeriferiche()
{
    static const QStringList colonne{QStringLiteral("ModelloCassa"),
                                     QStringLiteral("DettaglioScontrino"),
                                     QStringLiteral("PortaCassa"),
                                     QStringLiteral("BaudCassa"),
                                     QStringLiteral("PosTipoRS"),
                                     QStringLiteral("PosNrCasse"),
                                     QStringLiteral("PosTxDati"),
                                     QStringLiteral("PosRxDati"),
                                     QStringLiteral("PosListino1"),
                                     QStringLiteral("PosListino2"),
                                     QStringLiteral("PosManut"),
                                     QStringLiteral("PosOutput"),
                                     QStringLiteral("PosInput"),
                                     QStringLiteral("PosBatch"),
                                     QStringLiteral("ModelloVendite"),
                                     QStringLiteral("PathChiusure"),
                                     QStringLiteral("CostoFIFO"),
                                     QStringLiteral("PosParamTx"),
                                     QStringLiteral("PosParamRx"),
                                     QStringLiteral("ModelloBilancia"),
                                     QStringLiteral("BilTxDati"),
                                     QStringLiteral("BilRxDati"),
                                     QStringLiteral("BilOutput"),
                                     QStringLiteral("BilInput"),
                                     QStringLiteral("ModelloVenditeBil"),
                                     QStringLiteral("PathChiusureBil"),
                                     QStringLiteral("CostoFIFOBil"),
                                     QStringLiteral("BilParamTx"),
                                     QStringLiteral("BilParamRx"),
                                     QStringLiteral("PosRxScontrino"),
                                     QStringLiteral("PosScontrino"),
                                     QStringLiteral("PosParamScontrino"),
                                     QStringLiteral("InformazioniScontrino"),
                                     QStringLiteral("IdScontrino"),
                                     QStringLiteral("LettoreOttico"),
                                     QStringLiteral("ProponiUltimo"),
                                     QStringLiteral("Timeout")};
    return colonne;
}

// Builds one UPDATE whose placeholders are filled by position, and returns true when at least one
// row was changed. False means that no PREFERITI row has the current Nome; no row is inserted in
// that case. The values are read from the record passed in, so the caller must first bring the
// typed text into it.
bool CopiaPerifericheNelProfilo(db::Dataset &preferiti, db::Database &main)
{
    QStringList assegna;
    QVariantList valori;
    // Both lists grow by one entry per column in the same pass, which keeps placeholder and value
    // aligned. ModelloCassa, for instance, adds "MODELLOCASSA = ?" and its text, then
    // DettaglioScontrino adds "DETTAGLIOSCONTRINO = ?" and "S" or "N".
    for (const QString &colonna : ColonnePeriferiche()) {
        const db::Field &campo = preferiti.FieldByName(colonna);
        assegna << colonna.toUpper() + QStringLiteral(" = ?");
        switch (ComeCopiare(colonna)) {
        case Copia::Intero:
            valori << campo.AsInteger();
            break;
        case Copia::SiNo:
            // The profile stores flags as letters, so a ticked PosBatch becomes "S" and an
            // unticked one "N".
            valori << (campo.AsBoolean() ? QStringLiteral("S") : QStringLiteral("N"));
            break;
        case Copia::Testo:
            valori << campo.AsString();
            break;
        }
    }
    // Must stay the last value added, since the WHERE placeholder follows those of the SET list.
    valori << preferiti.FieldByName(QStringLiteral("Nome")).AsString();
    return main.ExecSQL(QStringLiteral("UPDATE PREFERITI SET ") + assegna.join(QStringLiteral(", ")) +
                            QStringLiteral(" WHERE NOME = ?"),
                        valori) > 0;
}

// The page builders read Dati->Preferiti, Dati->Puntatori and Dati->Modelli while they run, so
// Dati and these datasets must exist before the dialog is created. Nothing is put in edit mode
// yet; that waits for the first show.
TFPeriferiche::TFPeriferiche(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FPeriferiche"));
    setWindowTitle(QStringLiteral("Gestione Periferiche"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(PaginaLettore(PageControl1), QStringLiteral("Lettore Ottico"));
    PageControl1->addTab(PaginaCasse(PageControl1), QStringLiteral("Barriera Casse"));
    PageControl1->addTab(PaginaBilance(PageControl1), QStringLiteral("Rete Bilance"));
    layout->addWidget(PageControl1, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    layout->addLayout(pulsanti);
    connect(Button1, &QPushButton::clicked, this, &TFPeriferiche::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFPeriferiche::Button2Click);
    resize(640, 720);
}

TFPeriferiche::~TFPeriferiche() = default;

// Qt can deliver more than one show event to the same window, so the flag lets only the first one
// start the editing. It is set before the guarded block, hence a failed start is not tried again
// at the next show.
void TFPeriferiche::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_aperto) return;
    m_aperto = true;
    PageControl1->setCurrentIndex(0);
    ui::Guarded([] {
        // The session begins before the records enter edit mode, so that the later Conferma or
        // Esci covers the whole edit.
        masterdata::EditingSession(*Dati->Database2).Begin();
        // The controls edit the two records directly, as long as the form is open.
        for (db::Dataset *record :
             {static_cast<db::Dataset *>(Dati->Preferiti), static_cast<db::Dataset *>(Dati->Puntatori)})
            if (!Editing(*record)) record->Edit();
    });
}

// The order matters: typed text goes into the records, the records are posted, the profile is
// copied from the posted Preferiti, and only then is the session confirmed. If a step fails, those
// after it are skipped and the dialog stays open.
void TFPeriferiche::Button1Click()
{
    const bool fatto = ui::Guarded([this] {
        // The casts give both pointers the same type, which the braced list needs in order to be
        // deduced.
        for (db::Dataset *record :
             {static_cast<db::Dataset *>(Dati->Preferiti), static_cast<db::Dataset *>(Dati->Puntatori)}) {
            // Comes before Post because the profile copy and the post both read the record, not
            // the controls.
            ui::UpdateRecord(*record);
            // A record that is no longer in edit mode is passed over, as happens when an earlier
            // attempt posted the first one and then failed on the second.
            if (Editing(*record)) record->Post();
        }
        // A missing profile only produces a warning: the flow goes on to Conferma, so the two
        // posted records are kept and the dialog closes as usual.
        if (!CopiaPerifericheNelProfilo(*Dati->Preferiti, *Dati->Database2))
            ui::MessageDlg(
                QStringLiteral("Il profilo utente \"%1\" non è stato trovato: le impostazioni delle "
                               "periferiche restano solo su questa postazione.")
                    .arg(Dati->Preferiti->FieldByName(QStringLiteral("Nome")).AsString()),
                ui::DialogType::Warning, ui::mbOk);
        masterdata::EditingSession(*Dati->Database2).Conferma();
    });
    if (fatto) accept();
}

void TFPeriferiche::Button2Click()
{
    // What was typed is dropped with the rest, not left to be saved by a later post.
    ui::Guarded([] {
        masterdata::EditingSession(*Dati->Database2).Esci({Dati->Preferiti, Dati->Puntatori});
    });
    // The base class version is named explicitly because this class's reject() calls
    // Button2Click(); an unqualified call would recurse without end. It runs whatever the guarded
    // block returned, so a failure while leaving the session does not keep the dialog open.
    QDialog::reject();
}

// Qt calls reject() for the Escape key and for the window's close button. Sending it through
// Button2Click() makes those ways out leave the session just like the cancel button, instead of
// closing with both records still in edit mode.
void TFPeriferiche::reject()
{
    Button2Click();
}

} // namespace pos
