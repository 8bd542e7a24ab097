/*
 * Turns queued changes into the input of a till or scale driver and starts that driver. Trasmetti
 * runs the steps in a fixed order: settings, rows, contents built in memory, files or table
 * written, rows marked, program started. PreparaFile chooses the layout from the device model and
 * touches no disk, so a refused value stops the transmission before any file changes. The id read
 * with each row is what the marking later uses, which ties the rows marked to the rows written. A
 * re-send follows the same path without the marking.
 */
#include "pos/Trasmissione.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/ProcedureEsterne.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/io/Unita.h"
#include "pos/Periferiche.h"
#include "pos/TabellaNCR.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace pos {

namespace {

// Null becomes an empty text, and the blanks that pad fixed-width columns are removed.
QString Testo(const QVariant &valore)
{
    return valore.isNull() ? QString() : valore.toString().trimmed();
}

QString Preferito(TDati &dati, const char *colonna)
{
    return dati.Preferiti->FieldByName(QString::fromLatin1(colonna)).AsString().trimmed();
}

// The file of the driver: a Windows path of the settings goes through the drive map.
QString Locale(const QString &percorso)
{
    return io::PercorsoLocale(percorso);
}

// In batch mode the parameter line is built from the number of tills and the chosen range, and the
// parameters typed in the settings are not used; otherwise those parameters are combined with
// today's date.
QString MascheraOParametri(const ImpostazioniDispositivo &i)
{
    return i.batch ? MascheraCasse(i.casse, i.dalla, i.alla) : ParametriDatati(i.parametri, i.dataBreve);
}

} // namespace

// The joins are outer ones, so a change whose article, department or VAT row is missing is still
// returned, with those fields empty. Columns are read by position because REPARTO occurs twice:
// index 8 comes from the change itself, index 11 from the VAT table. A column added in the middle
// of the select shifts every index after it.
QList<RigaVariazione> RigheDaTrasmettere(db::Database &main, const QString &tipo,
                                         const std::optional<Lotto> &lotto)
{
    QString sql = QStringLiteral(
        "SELECT v.CODICE, v.DESCRIZIONE, v.SCONTRINO, v.PREZZO, v.AZIONE, v.TABELLA, v.NXM, v.IVA, "
        "v.REPARTO, "
        "v.CAT, v.UM, i.REPARTO, a.ID_ART, (SELECT FIRST 1 f.PESO FROM LISTFOR f WHERE f.ID_FOR = v.CODICE), "
        "v.ID "
        "FROM VARIAZIONI v LEFT JOIN ARTICOLI a ON a.COD_ART = v.COD_ART "
        "LEFT JOIN REPARTI r ON r.COD_REP = a.COD_REP LEFT JOIN IVA i ON i.COD_IVA = r.COD_IVA "
        "WHERE v.TIPO = ? AND v.COD_ART IS NOT NULL AND ");
    // The values follow the order of the question marks: the kind first, then the date and time of
    // a batch.
    QVariantList parametri{tipo};
    if (lotto) {
        sql += QStringLiteral("v.STATOTX = 'S' AND v.DATATX = ? AND v.ORATX = ? ");
        parametri << lotto->data << lotto->ora;
    } else {
        sql += QStringLiteral("v.STATOTX = 'N' ");
    }
    // Several changes of one code stay in the order of their ids: with ids 5 and 9, row 5 is
    // written before row 9.
    sql += QStringLiteral("ORDER BY v.CODICE, v.ID");
    QSqlQuery query = main.Run(sql, parametri);
    QList<RigaVariazione> righe;
    while (db::Avanti(query)) {
        RigaVariazione r;
        r.codice = Testo(query.value(0));
        r.descrizione = Testo(query.value(1));
        r.scontrino = Testo(query.value(2));
        r.prezzo = query.value(3).toDouble();
        r.azione = Testo(query.value(4));
        r.tabella = query.value(5).toInt();
        r.nxm = query.value(6).toInt();
        r.iva = query.value(7).toInt();
        r.reparto = Testo(query.value(8));
        r.cat = Testo(query.value(9));
        r.um = Testo(query.value(10));
        r.repartoCassa = Testo(query.value(11));
        r.idArt = Testo(query.value(12));
        // The weight is kept only for codes that start with 2; for others the field keeps its
        // initial value even if LISTFOR has one.
        if (r.codice.startsWith(QLatin1Char('2'))) r.peso = Testo(query.value(13));
        r.id = query.value(14).toInt();
        righe << r;
    }
    return righe;
}

// The till range is not a stored setting: dalla and alla keep their initial 1 here, and Trasmetti
// puts in the values of the form.
ImpostazioniDispositivo LeggiImpostazioni(TDati &dati, bool bilance)
{
    ImpostazioniDispositivo i;
    i.modello = Preferito(dati, bilance ? "ModelloBilancia" : "ModelloCassa");
    i.file = Preferito(dati, bilance ? "BilInput" : "PosInput");
    i.programma = Preferito(dati, bilance ? "BilTxDati" : "PosTxDati");
    // Read without trimming, unlike the other texts, so blanks typed around the parameters reach
    // the driver's command line where the layout passes them through unchanged.
    i.parametri =
        dati.Preferiti->FieldByName(bilance ? QStringLiteral("BilParamTx") : QStringLiteral("PosParamTx"))
            .AsString();
    // False for the scales even when PosBatch is set, since that setting concerns the tills.
    i.batch = !bilance && dati.Preferiti->FieldByName(QStringLiteral("PosBatch")).AsBoolean();
    i.casse = dati.Preferiti->FieldByName(QStringLiteral("PosNrCasse")).AsInteger();
    i.opzioni.soloCodice = Preferito(dati, "InformazioniScontrino") == QLatin1String("Codice");
    i.opzioni.pennaImporta = app::SettingYes(QStringLiteral("PennaImporta"));
    i.opzioni.decimaliImporti = app::SettingInteger(QStringLiteral("Decimali"));
    // The currency's own decimals are kept apart from the "Decimali" setting read just above; the
    // layouts receive both. A null look-up counts as 2.
    const QVariant decimali =
        dati.Database2->SelectValue(QStringLiteral("SELECT DECIMALI FROM DIVISE WHERE DIV = ?"),
                                    {app::Setting(QStringLiteral("Divisa"))});
    i.opzioni.decimaliDivisa = decimali.isNull() ? 2 : decimali.toInt();
    // The drivers read the date as the program writes it, whatever the machine's locale.
    i.dataBreve = FormatDate(i.oggi);
    return i;
}

// Returns contents and paths without writing them. An unknown model gives an empty layout name,
// which matches no branch, so haScrittore stays false; callers test that flag, because the
// parameter line may already be filled in.
FileDispositivo PreparaFile(const ImpostazioniDispositivo &i, bool bilance,
                            const QList<RigaVariazione> &righe)
{
    FileDispositivo f;
    const OpzioniFile &o = i.opzioni;
    if (bilance) {
        const ModelloBilancia *m = TrovaBilancia(i.modello);
        const QString scrittore = m ? m->fileArticoli : QString();
        f.parametri = ParametriDatati(i.parametri, i.dataBreve);
        if (scrittore == QLatin1String("Libra98")) {
            f.files << io::OutputFile{Locale(i.file), FileMettler(righe, o)};
        } else if (scrittore == QLatin1String("BerkelCX")) {
            // This layout needs a second file, whose path is derived from the first and whose
            // content depends on the number of rows. Both go in the same list so that they are
            // written together.
            const QString agg = PercorsoAggBerkelCX(Locale(i.file));
            f.files << io::OutputFile{Locale(i.file), FileBerkelCX(righe, o)}
                    << io::OutputFile{agg, FileAggBerkelCX(int(righe.size()))};
        } else if (scrittore == QLatin1String("BerkelMX")) {
            // The last letter of the model name selects the variant: a lower-case "a" gives A, "b"
            // gives B, and any other ending gives C.
            const VarianteBerkelMX variante = i.modello.endsWith(QLatin1Char('a'))   ? VarianteBerkelMX::A
                                              : i.modello.endsWith(QLatin1Char('b')) ? VarianteBerkelMX::B
                                                                                     : VarianteBerkelMX::C;
            // The control file has a fixed path that does not follow the configured file name,
            // though it passes through the same drive map.
            f.files << io::OutputFile{Locale(i.file), FileBerkelMX(righe, o, variante)}
                    << io::OutputFile{Locale(QStringLiteral("C:\\MX100\\Filedef.ctl")), ControlloBerkelMX()};
        } else {
            return f;
        }
        f.haScrittore = true;
        return f;
    }
    const ModelloCassa *m = TrovaCassa(i.modello);
    const QString scrittore = m ? m->fileArticoli : QString();
    QByteArray contenuto;
    if (scrittore == QLatin1String("NCRUnigalaxy")) {
        // A table is rewritten in place instead of being produced as a file, so files stays empty
        // and the filled path is what sends Trasmetti to ScriviTabellaNCR.
        f.tabella = Locale(i.file);
        f.righeTabella = RecordNCRUnigalaxy(righe, o, i.oggi);
        f.parametri = ParametriDatati(i.parametri, i.dataBreve);
        f.haScrittore = true;
        return f;
    }
    if (scrittore == QLatin1String("MonitorXT")) {
        contenuto = FileMonitorXT(righe, o);
        f.parametri = MascheraOParametri(i);
    } else if (scrittore == QLatin1String("SwedaBrainPos")) {
        contenuto = FileSwedaBrainPos(righe, o);
        f.parametri = MascheraOParametri(i);
    } else if (scrittore == QLatin1String("SwedaPos50")) {
        contenuto = FileSwedaPos50(righe, o);
        f.parametri = MascheraOParametri(i);
    } else if (scrittore == QLatin1String("Rch2000")) {
        contenuto = FileRch2000(righe, o);
        f.parametri = MascheraOParametri(i);
    } else if (scrittore == QLatin1String("RchGlobe")) {
        contenuto = FileRchGlobe(righe, o);
        f.parametri = MascheraOParametri(i);
    } else if (scrittore == QLatin1String("RchServer")) {
        // This layout and the next pass the configured parameters unchanged, with neither the date
        // nor the till mask.
        contenuto = FileRchServer(righe, o);
        f.parametri = i.parametri;
    } else if (scrittore == QLatin1String("FasyMistral")) {
        contenuto = FileFasyMistral(righe, o);
        f.parametri = i.parametri;
    } else {
        return f;
    }
    f.files << io::OutputFile{Locale(i.file), contenuto};
    f.haScrittore = true;
    return f;
}

// Quoting keeps a program path with blanks in one piece: C:\My Pos\tx.exe with /a becomes "C:\My
// Pos\tx.exe" /a. Parameters made of blanks alone add nothing, not even the separating space.
QString RigaProgramma(const QString &programma, const QString &parametri)
{
    QString riga = QLatin1Char('"') + programma + QLatin1Char('"');
    if (!parametri.trimmed().isEmpty()) riga += QLatin1Char(' ') + parametri;
    return riga;
}

namespace {

// The rows written are marked sent, those and no others: a change another workstation queued
// meanwhile waits for the next transmission, and a row another workstation sent or deleted meanwhile stops
// this one before its program runs, with nothing marked.
void SegnaTrasmesse(db::Database &main, const QList<RigaVariazione> &righe, const QString &ora,
                    const QDateTime &data)
{
    db::OwnTransaction transazione(main);
    for (const RigaVariazione &r : righe) {
        const QString messaggio =
            QStringLiteral("La variazione del codice %1 è già stata trasmessa o eliminata da un'altra "
                           "postazione: aggiornare l'elenco e ripetere la trasmissione.")
                .arg(r.codice);
        // The condition on STATOTX makes the update miss a row that is no longer waiting, which is
        // how the conflict is noticed. Every row gets the same date and time, the pair by which
        // the register later groups them into a batch.
        app::Rivendica(main,
                       QStringLiteral("UPDATE VARIAZIONI SET STATOTX = 'S', DATATX = ?, ORATX = ? "
                                      "WHERE ID = ? AND STATOTX = 'N'"),
                       {data, ora, r.id}, 1, messaggio);
    }
    transazione.Commit();
}

} // namespace

bool Trasmetti(TDati &dati, QWidget *owner, bool bilance, int dalla, int alla,
               const std::optional<Lotto> &lotto)
{
    ImpostazioniDispositivo impostazioni = LeggiImpostazioni(dati, bilance);
    impostazioni.dalla = dalla;
    impostazioni.alla = alla;
    const QTime inizio = QTime::currentTime();
    const QString tipo = bilance ? QStringLiteral("PLU") : QStringLiteral("EAN");
    const QList<RigaVariazione> righe = RigheDaTrasmettere(*dati.Database2, tipo, lotto);
    // Built before anything is written, so a value too wide for its field, or a model without a
    // writer, leaves the driver's files untouched.
    const FileDispositivo file = PreparaFile(impostazioni, bilance, righe);
    if (!file.haScrittore) return false;
    try {
        // For a table the list is empty and the writing is done below. A write failure is passed
        // on as db::Error, the type the other steps throw.
        io::WriteFilesTogether(file.files);
    } catch (const io::WriteError &errore) {
        throw db::Error(errore.Message());
    }
    if (!file.tabella.isEmpty()) ScriviTabellaNCR(file.tabella, file.righeTabella);
    // The table's rows are marked with the time they were written.
    const QTime ora = file.tabella.isEmpty() ? inizio : QTime::currentTime();
    if (DopoFileTrasmissione) DopoFileTrasmissione();
    // Marking comes after writing, so a failed write leaves the rows waiting, and before the
    // program starts, so a conflict with another workstation keeps the driver from running. The
    // date is stored as the start of the day, with the time apart in ORATX, for example
    // "14:05:09".
    if (!lotto)
        SegnaTrasmesse(*dati.Database2, righe, ora.toString(QStringLiteral("hh:mm:ss")),
                       impostazioni.oggi.startOfDay());
    // Esegui may be unset; the transmission then still counts as done, with the files written and
    // no program started.
    if (app::ProcedureEsterne::Esegui)
        app::ProcedureEsterne::Esegui(owner, QStringLiteral("Trasmissione Manutenzione"),
                                      RigaProgramma(impostazioni.programma, file.parametri));
    return true;
}

} // namespace pos
