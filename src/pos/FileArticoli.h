#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The article files the till and scale driver programs import, built as bytes from the rows of
// the maintenance queue. Texts are in Windows-1252 and lines end with CR LF. A value that does
// not fit its field after the layout's own cuts refuses the whole file (db::Error naming the
// code and the field), so that a driver never loads a shifted record.
namespace pos {

// One queue row as the writers see it, with its look-ups already made.
struct RigaVariazione {
    QString codice;       // CODICE (an EAN, or the PLU number for the scales)
    QString descrizione;  // DESCRIZIONE
    QString scontrino;    // SCONTRINO, the receipt text when not empty
    double prezzo = 0;    // PREZZO
    QString azione;       // AZIONE: "I", "V" or "C"
    int tabella = 0;      // TABELLA: the promotion table
    int nxm = 0;          // NXM
    int iva = 0;          // VARIAZIONI.IVA, the VAT rate
    QString reparto;      // VARIAZIONI.REPARTO
    QString cat;          // CAT
    QString um;           // UM
    QString repartoCassa; // the till department of the article's VAT code (IVA.Reparto), or empty
    QString peso;         // LISTFOR.Peso of a weight code ("S" sold by weight)
    QString idArt;        // ARTICOLI.Id_Art, the article's visible code
    int id = 0;           // VARIAZIONI.ID, the queue row
};

struct OpzioniFile {
    int decimaliDivisa = 2;    // decimals of the company currency
    int decimaliImporti = 2;   // decimals of amounts (PUNTATORI.Decimali)
    bool soloCodice = false;   // InformazioniScontrino = "Codice": the code stands for the text
    bool pennaImporta = false; // PUNTATORI.PennaImporta = "S": codes keep their leading zeros
};

// The price as digits without separator: 12.5 with two decimals is "1250".
QString CifrePrezzo(double prezzo, int decimali);

// Till files.
QByteArray FileMonitorXT(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni);
QByteArray FileSwedaBrainPos(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni);
QByteArray FileSwedaPos50(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni);
QByteArray FileRch2000(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni);
QByteArray FileRchGlobe(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni);
QByteArray FileRchServer(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni);
QByteArray FileFasyMistral(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni);

// Scale files.
QByteArray FileMettler(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni);
// One 798-character record per PLU; also used by the reload before the sales reception.
QByteArray FileBerkelCX(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni);
// The companion file of the PLU file: "0001", "0002"... one line per record.
QByteArray FileAggBerkelCX(int record);
// Its path: the PLU file's name in upper case with "ARTI" turned into "AGG", in the same folder.
// A name without "ARTI" would give the same file back, so it throws db::Error.
QString PercorsoAggBerkelCX(const QString &percorsoPlu);

enum class VarianteBerkelMX { A, B, C };
QByteArray FileBerkelMX(const QList<RigaVariazione> &righe, const OpzioniFile &opzioni,
                        VarianteBerkelMX variante);
// "Filedef.ctl" after a transmission to the 95 models.
QByteArray ControlloBerkelMX();
// The totals request before the sales reception: "Totalcom.012" and its "Filedef.ctl".
QByteArray RichiestaTotaliBerkelMX();
QByteArray ControlloTotaliBerkelMX();

// Parameter lines of the driver programs.
// " 0 1 1 0 ": for each till from 1 to `casse`, "1 " inside the range and "0 " outside.
QString MascheraCasse(int casse, int dalla, int alla);
// `parametri` with every "%d" replaced by the date text.
QString ParametriDatati(const QString &parametri, const QString &data);

} // namespace pos
