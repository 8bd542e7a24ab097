#include "pos/Vendite.h"

#include "app/Calcoli.h"
#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"
#include "platform/io/FixedWidth.h"
#include "platform/io/Paradox.h"
#include "platform/io/Unita.h"
#include "platform/io/ValoreNonValido.h"
#include "warehouse/RegistraInventario.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <map>
#include <optional>

namespace pos {

namespace {

QString Testo(const QVariant &valore)
{
    return valore.isNull() ? QString() : valore.toString().trimmed();
}

bool Paradox(const QString &percorso)
{
    return QFileInfo(percorso).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0;
}

QString ErroreApertura(const QString &percorso)
{
    return QStringLiteral("Errore durante l'apertura del file ") + percorso +
           QStringLiteral(".Controllare i parametri di comunicazione e le connessioni quindi riprovare.");
}

// A record whose numbers do not read or do not fit their fields: the whole file is refused before
// anything is posted or any number taken, since an amount taken as 0 would still count in the
// figures and a quantity taken as 0 would post no stock line.
class RecordNonValido : public db::Error {
public:
    using db::Error::Error;
};

// The numeric fields of the sales file as the tills' drivers declare them: width in characters
// (sign and point included) and decimals. A value whose text could not stand in its field is
// refused, whatever the file itself declares: beyond that a quantity or an amount is no sale (a
// driver's fault, or a damaged record) and would still be posted and summed, and a deposit is
// never negative.
struct CampoNumerico {
    const char *nome;
    int larghezza, decimali;
    bool senzaSegno;
};
constexpr CampoNumerico kMagVend{"MAG_VEND", 3, 0, true};
constexpr CampoNumerico kQtaVend{"QTA_VEND", 10, 3, false};
constexpr CampoNumerico kImpVend{"IMP_VEND", 12, 2, false};

// `scritto` is the field as the file holds it: "-0" reads as 0 but is no deposit.
bool NelCampo(double n, const QString &scritto, const CampoNumerico &campo)
{
    if (!std::isfinite(n)) return false;
    if (campo.decimali == 0 && n != std::floor(n)) return false;
    if (campo.senzaSegno && (std::signbit(n) || scritto.startsWith(QLatin1Char('-')))) return false;
    return QString::number(n, 'f', campo.decimali).size() <= campo.larghezza;
}

// A number field of a record: the field as the file holds it (trimmed) and its value, nothing
// when it does not read.
struct NumeroLetto {
    QString scritto;
    std::optional<double> valore;
};

// A number of a dBase sales file, read strictly from its text (platform/core/NumeroEsterno.h):
// a field without decimals holds a whole number; one with decimals takes the point and no more
// decimals than it declares, so that "1.000" is never one euro nor one deposit.
NumeroLetto NumeroDbf(const QString &testo, const CampoNumerico &campo)
{
    // The reader took off the blanks that pad the field; anything else around the digits, a
    // no-break space included, is part of the value and refuses it.
    NumeroLetto letto{testo, std::nullopt};
    if (campo.decimali == 0) {
        if (const std::optional<qint64> n = LeggiIntero(letto.scritto)) letto.valore = double(*n);
        return letto;
    }
    const qsizetype punto = letto.scritto.indexOf(QLatin1Char('.'));
    if (punto < 0 || letto.scritto.size() - punto - 1 <= campo.decimali)
        letto.valore = LeggiDecimale(letto.scritto, SeparatoreDecimale::Punto);
    return letto;
}

// `numero` reads a number field, `testo` a text field.
RecordVendita DaValori(const QString &percorso, int riga, bool primo,
                       const std::function<NumeroLetto(const CampoNumerico &)> &numero,
                       const std::function<QString(const char *)> &testo)
{
    const auto letto = [&](const CampoNumerico &campo, bool richiesto) {
        const NumeroLetto n = numero(campo);
        const bool ok = n.valore && NelCampo(*n.valore, n.scritto, campo);
        if (!ok && (richiesto || !n.scritto.isEmpty()))
            throw RecordNonValido(io::ValoreNonValido(QString::fromLatin1(campo.nome), riga + 1, percorso));
        return ok ? *n.valore : 0;
    };
    RecordVendita r;
    r.riga = riga;
    r.magazzino = int(letto(kMagVend, primo));
    r.quantita = letto(kQtaVend, true);
    r.importo = letto(kImpVend, true);
    r.tipo = testo("TIPO_VEND");
    r.codEan = testo("COD_EAN");
    return r;
}

double Quattro(double valore)
{
    return Money::FromDouble(valore).ToDouble();
}

QString Tre(int numero)
{
    return QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0'));
}

// A digit text of a research number: `width` digits with leading zeros, or "-" and one digit
// fewer for a negative value; empty when it does not fit.
QByteArray NumeroRicerca(double valore, int width)
{
    const qint64 n = qint64(app::RoundHalfAwayFromZero(valore * 100, 0));
    const QByteArray cifre = QByteArray::number(n < 0 ? -n : n);
    const int spazio = n < 0 ? width - 1 : width;
    if (cifre.size() > spazio) return {};
    return (n < 0 ? QByteArray("-") : QByteArray()) + QByteArray(spazio - cifre.size(), '0') + cifre;
}

QString Preferito(TDati &dati, const QString &colonna)
{
    return dati.Preferiti->FieldByName(colonna).AsString().trimmed();
}

// What the posting looks up, each once per posting.
struct Codice {
    bool trovato = false;
    int codArt = 0;
    QVariant codAlt;
    bool promozione = false;
};

struct Reparto {
    QString descrizione, famiglia, subFamiglia;
    int codIva = 0;
    double aliquota = 0;
};

struct Articolo {
    bool trovato = false;
    QString idArt, descrizione;
    int codRep = 0;
    double sfido = 0;
    bool dettagli = false; // MovimentaDettagli "S" and Distinta "Si"
};

struct Componente {
    int articolo = 0;
    QVariant codAlt;
    double pezzi = 0;
};

struct Riepilogo {
    Money venduto, costo, vendutoC;
    double quantita = 0;
    int referenze = 0;
    QString a, b, c; // cassa: Reparto, Famiglia, SubFamiglia; plu: Descrizione
};

class Ricerche {
public:
    Ricerche(TDati &dati, bool fifo, const QDate &oggi)
        : m_dati(dati), m_main(*dati.Database2), m_fifo(fifo), m_oggi(oggi),
          m_listfor(m_main.Prepare(QStringLiteral("SELECT FIRST 1 COD_ART, COD_ALT, PROMOZIONE FROM LISTFOR "
                                                  "WHERE ID_FOR = ? AND TIPOCODICE = ?"))),
          m_articolo(m_main.Prepare(QStringLiteral(
              "SELECT ID_ART, DESCRIZ, COD_REP, SFIDO, MOVIMENTADETTAGLI, DISTINTA FROM ARTICOLI "
              "WHERE COD_ART = ?"))),
          m_reparto(m_main.Prepare(QStringLiteral(
              "SELECT R.DES_REP, R.SOTTOREPARTO, R.FAMIGLIA, R.COD_IVA, I.ALI_IVA FROM REPARTI R "
              "LEFT JOIN IVA I ON I.COD_IVA = R.COD_IVA WHERE R.COD_REP = ?"))),
          m_distinta(m_main.Prepare(QStringLiteral("SELECT FIRST 1 COMPONENTE, COD_ALT, PEZZI FROM DISTINTA "
                                                   "WHERE COD_ART = ? ORDER BY COMPONENTE, COD_ALT"))),
          m_listino(m_main.Prepare(QStringLiteral("EXECUTE PROCEDURE PREZZOLISTINO(?)"))),
          m_acquisti(m_main.Prepare(QStringLiteral("EXECUTE PROCEDURE ACQUISTI(?, ?, ?)")))
    {
    }

    const Codice &CercaCodice(const QString &codice, const QString &tipo)
    {
        const QString chiave = tipo + QLatin1Char('|') + codice;
        auto it = m_codici.find(chiave);
        if (it != m_codici.end()) return it.value();
        Codice c;
        db::Exec(m_listfor, {codice, tipo});
        if (db::Avanti(m_listfor)) {
            c.trovato = true;
            c.codArt = m_listfor.value(0).toInt();
            c.codAlt = m_listfor.value(1);
            c.promozione = Testo(m_listfor.value(2)) == QLatin1String("SI");
        }
        m_listfor.finish();
        return m_codici.insert(chiave, c).value();
    }

    const Articolo &CercaArticolo(int codArt)
    {
        auto it = m_articoli.find(codArt);
        if (it != m_articoli.end()) return it.value();
        Articolo a;
        db::Exec(m_articolo, {codArt});
        if (db::Avanti(m_articolo)) {
            a.trovato = true;
            a.idArt = Testo(m_articolo.value(0));
            a.descrizione = Testo(m_articolo.value(1));
            a.codRep = m_articolo.value(2).toInt();
            a.sfido = m_articolo.value(3).toDouble();
            a.dettagli = Testo(m_articolo.value(4)) == QLatin1String("S") &&
                         Testo(m_articolo.value(5)) == QLatin1String("Si");
        }
        m_articolo.finish();
        return m_articoli.insert(codArt, a).value();
    }

    const Reparto &CercaReparto(int codRep)
    {
        auto it = m_reparti.find(codRep);
        if (it != m_reparti.end()) return it.value();
        Reparto r;
        db::Exec(m_reparto, {codRep});
        if (db::Avanti(m_reparto)) {
            r.descrizione = Testo(m_reparto.value(0));
            r.famiglia = Testo(m_reparto.value(1));
            r.subFamiglia = Testo(m_reparto.value(2));
            r.codIva = m_reparto.value(3).toInt();
            r.aliquota = m_reparto.value(4).toDouble();
        }
        m_reparto.finish();
        return m_reparti.insert(codRep, r).value();
    }

    std::optional<Componente> CercaComponente(int codArt)
    {
        auto it = m_componenti.find(codArt);
        if (it != m_componenti.end()) return it.value();
        std::optional<Componente> c;
        db::Exec(m_distinta, {codArt});
        if (db::Avanti(m_distinta))
            c = Componente{m_distinta.value(0).toInt(), m_distinta.value(1), m_distinta.value(2).toDouble()};
        m_distinta.finish();
        m_componenti.insert(codArt, c);
        return c;
    }

    // The unit cost: the value of the last purchases over the stock (FIFO settings), else, or
    // when that gives 0, the list cost.
    double Costo(int codArt)
    {
        auto it = m_costi.find(codArt);
        if (it != m_costi.end()) return it.value();
        double costo = 0;
        if (m_fifo) {
            double giacenza = m_dati.Giacenza(codArt);
            if (giacenza == 0) giacenza = 1;
            db::Exec(m_acquisti, {codArt, giacenza, m_oggi});
            if (db::Avanti(m_acquisti)) {
                const double lifo = m_acquisti.value(0).toDouble();
                const double qua = m_acquisti.value(5).toDouble();
                costo = qua == 0 ? 0 : Quattro(std::abs(lifo / qua));
            }
            m_acquisti.finish();
        }
        if (costo == 0) {
            db::Exec(m_listino, {codArt});
            if (db::Avanti(m_listino)) costo = Quattro(m_listino.value(0).toDouble());
            m_listino.finish();
        }
        m_costi.insert(codArt, costo);
        return costo;
    }

private:
    TDati &m_dati;
    db::Database &m_main;
    bool m_fifo;
    QDate m_oggi;
    QSqlQuery m_listfor, m_articolo, m_reparto, m_distinta, m_listino, m_acquisti;
    QHash<QString, Codice> m_codici;
    QHash<int, Articolo> m_articoli;
    QHash<int, Reparto> m_reparti;
    QHash<int, std::optional<Componente>> m_componenti;
    QHash<int, double> m_costi;
};

// The summaries written to the local tables, emptied first.
void ScriviRiepiloghi(db::Database &local, const std::map<int, Riepilogo> &cassa,
                      const QList<QPair<QString, Riepilogo>> &plu)
{
    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("DELETE FROM cassa"));
    local.ExecSQL(QStringLiteral("DELETE FROM plu"));
    QSqlQuery reparto = local.Prepare(QStringLiteral(
        "INSERT INTO cassa (Cod_Rep, Reparto, Famiglia, SubFamiglia, Venduto, Costo, VendutoC, "
        "Referenze) VALUES (?,?,?,?,?,?,?,?)"));
    for (const auto &[codRep, r] : cassa)
        db::Exec(reparto, {codRep, r.a, r.b, r.c, r.venduto.ToDouble(), r.costo.ToDouble(),
                           r.vendutoC.ToDouble(), r.referenze});
    QSqlQuery articolo = local.Prepare(QStringLiteral(
        "INSERT INTO plu (Codice, Descrizione, Quantita, Venduto, Costo, VendutoC) VALUES (?,?,?,?,?,?)"));
    for (const auto &[codice, r] : plu)
        db::Exec(articolo,
                 {codice, r.a, r.quantita, r.venduto.ToDouble(), r.costo.ToDouble(), r.vendutoC.ToDouble()});
    transazione.Commit();
}

// Copies the sales file to `archivio` (a free name) with "?" in Tipo_Vend of the records
// numbered: the copy is marked under a temporary name with the file's own extension, which tells
// its format, and renamed when complete. Returns `archivio`; throws db::Error.
QString ArchiviaConSegni(const QString &file, const QString &archivio, const QList<int> &righe)
{
    const QString copia = archivio + QStringLiteral(".tmp.") + QFileInfo(file).suffix();
    QFile::remove(copia);
    try {
        if (!QFile::copy(file, copia))
            throw db::Error(QStringLiteral("Impossibile copiare il file %1 in %2.").arg(file, archivio));
        SegnaNonTrovati(copia, righe);
        if (!QFile::rename(copia, archivio))
            throw db::Error(QStringLiteral("Impossibile copiare il file %1 in %2.").arg(file, archivio));
    } catch (...) {
        QFile::remove(copia);
        throw;
    }
    return archivio;
}

// The research file under its name, written whole or not at all. Throws db::Error.
void ScriviRicerca(const QString &nome, const QByteArray &dati)
{
    QSaveFile file(nome);
    if (!file.open(QIODevice::WriteOnly) || file.write(dati) != dati.size() || !file.commit())
        throw db::Error(QStringLiteral("Impossibile scrivere il file %1: %2").arg(nome, file.errorString()));
}

// The posting's research file is written: it is no longer due, so that a later completion of the
// same sales file does not write it (and have it sent) again.
void RicercaScritta(db::Database &main, int serieprima)
{
    db::Transaction transazione(main, db::Transaction::Pending::Discard);
    main.ExecSQL(QStringLiteral("UPDATE VENDUTIREGISTRATI SET RICERCA = NULL, RICERCADATI = NULL WHERE "
                                "SERIEPRIMA = ?"),
                 {serieprima});
    transazione.Commit();
}

} // namespace

QString NomePeriferica(Periferica tipo)
{
    return tipo == Periferica::Casse ? QStringLiteral("Casse") : QStringLiteral("Bilance");
}

QList<RecordVendita> LeggiFileVendite(const QString &percorso)
{
    QList<RecordVendita> records;
    try {
        if (!QFileInfo::exists(percorso)) throw db::Error(ErroreApertura(percorso));
        if (Paradox(percorso)) {
            const auto tabella = io::ParadoxTable::Open(percorso);
            for (int i = 0; i < tabella->RecordCount(); ++i) {
                const QVariantHash valori = tabella->Record(i);
                const auto valore = [&](const char *nome) { return valori.value(QString::fromLatin1(nome)); };
                // A Paradox number is binary: one that does not read is an empty one.
                const auto numero = [&](const CampoNumerico &campo) {
                    const QVariant v = valore(campo.nome);
                    return NumeroLetto{v.toString().trimmed(),
                                       v.isNull() ? std::nullopt : std::optional<double>(v.toDouble())};
                };
                records << DaValori(percorso, i, records.isEmpty(), numero,
                                    [&](const char *nome) { return valore(nome).toString(); });
                // The code is taken by position within the field.
                records.last().codEan = tabella->Untrimmed(i, QStringLiteral("COD_EAN"));
            }
        } else {
            io::DbfReader tabella(percorso);
            while (tabella.Next()) {
                // What the reader refuses in a record (a NUL inside a field) names field and row.
                try {
                    records << DaValori(
                        percorso, tabella.Row(), records.isEmpty(),
                        [&](const CampoNumerico &campo) {
                            return NumeroDbf(tabella.Raw(QString::fromLatin1(campo.nome)), campo);
                        },
                        [&](const char *nome) { return tabella.Text(QString::fromLatin1(nome)); });
                    // The code is taken by position within the field.
                    records.last().codEan = tabella.Untrimmed(QStringLiteral("COD_EAN"));
                } catch (const RecordNonValido &) {
                    throw;
                } catch (const db::Error &errore) {
                    throw RecordNonValido(errore.Message());
                }
            }
        }
    } catch (const RecordNonValido &) {
        throw;
    } catch (const db::Error &) {
        throw db::Error(ErroreApertura(percorso));
    }
    return records;
}

void SegnaNonTrovati(const QString &percorso, const QList<int> &righe)
{
    if (righe.isEmpty()) return;
    const QVariantHash segno{{QStringLiteral("TIPO_VEND"), QStringLiteral("?")}};
    if (Paradox(percorso)) {
        const auto tabella = io::ParadoxTable::Open(percorso, true);
        for (int riga : righe)
            tabella->Update(riga, segno);
        tabella->Commit();
    } else {
        const auto tabella = io::DbfWriter::Open(percorso);
        for (int riga : righe)
            tabella->Update(riga, segno);
        tabella->Commit();
    }
}

QString CodiceVendita(const QString &codEan)
{
    QString codice = codEan.mid(7, 13).trimmed();
    if (codice.startsWith(QLatin1String("00000"))) codice = codice.mid(5, 8);
    return codice;
}

QString CodiceInterno(const QString &codice)
{
    if (!codice.startsWith(QLatin1Char('2'))) return codice;
    for (QChar c : codice)
        if (!c.isDigit()) return codice;
    if (codice.size() >= 13) return codice.left(12) + QString::number(app::EanDigit(codice.left(13)));
    if (codice.size() == 12) return codice + QString::number(app::EanDigit(codice + QLatin1Char('0')));
    return codice + QString::number(app::EanDigit(codice));
}

double MonitorChiusura::OffertaValore() const
{
    return importo > Money() ? promozione.ToDouble() / importo.ToDouble() * 100 : 0;
}

double MonitorChiusura::OffertaReferenze() const
{
    return lette > 0 ? double(promozioni) / lette * 100 : 0;
}

Money MonitorChiusura::TotaleRicavi() const
{
    return imponibileCosto - costo;
}

double MonitorChiusura::Ricarica() const
{
    return costo.IsZero() ? 0 : TotaleRicavi().ToDouble() / costo.ToDouble() * 100;
}

double MonitorChiusura::AliquotaMedia() const
{
    if (imponibile <= Money()) return 0;
    return (importo - reparto - imponibile - nonTrovato).ToDouble() / imponibile.ToDouble() * 100;
}

ImpostazioniVendite LeggiImpostazioniVendite(TDati &dati, Periferica tipo)
{
    ImpostazioniVendite i;
    i.tipo = tipo;
    const bool casse = tipo == Periferica::Casse;
    i.file = io::PercorsoLocale(
        Preferito(dati, casse ? QStringLiteral("PosOutput") : QStringLiteral("BilOutput")));
    i.modello =
        Preferito(dati, casse ? QStringLiteral("ModelloVendite") : QStringLiteral("ModelloVenditeBil"));
    i.archivio = Preferito(dati, casse ? QStringLiteral("PathChiusure") : QStringLiteral("PathChiusureBil"));
    i.costoFifo =
        dati.Preferiti->FieldByName(casse ? QStringLiteral("CostoFIFO") : QStringLiteral("CostoFIFOBil"))
            .AsBoolean();
    i.ricerca = casse && app::SettingYes(QStringLiteral("AcNielsen")) &&
                app::SettingYes(QStringLiteral("NielsenActive"));
    i.cartellaRicerca = app::Setting(QStringLiteral("NielsenPath"));
    return i;
}

QDate DataVendite(const QString &percorso)
{
    return QFileInfo(percorso).lastModified().date();
}

QString NomeArchivio(const QString &cartella, Periferica tipo, const QDate &data, int deposito)
{
    return cartella + (tipo == Periferica::Casse ? QStringLiteral("SC") : QStringLiteral("BL")) +
           data.toString(QStringLiteral("yyMMdd")) + QLatin1Char('.') + Tre(deposito);
}

QString CopiaInArchivio(const QString &file, const QString &archivio)
{
    QString nome = archivio;
    for (int n = 1; QFileInfo::exists(nome); ++n)
        nome = archivio + QLatin1Char('-') + QString::number(n);
    if (!QFile::copy(file, nome))
        throw db::Error(QStringLiteral("Impossibile copiare il file %1 in %2.").arg(file, nome));
    return nome;
}

ImprontaVendite Impronta(const QString &percorso)
{
    QFile file(percorso);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) throw db::Error(ErroreApertura(percorso));
    return {percorso, file.size(), QString::fromLatin1(hash.result().toHex())};
}

std::optional<VenditaRegistrata> CercaRegistrata(db::Database &main, Periferica tipo,
                                                 const ImprontaVendite &impronta)
{
    QSqlQuery q = main.Run(
        QStringLiteral("SELECT FIRST 1 V.SERIEPRIMA, V.DATAVENDITE, V.NUMDOC, V.ARCHIVIO, V.NONTROVATI, "
                       "V.RICERCA, V.RICERCADATI FROM VENDUTIREGISTRATI V "
                       "WHERE V.TIPO = ? AND V.DIMENSIONE = ? AND V.IMPRONTA = ? "
                       "AND EXISTS (SELECT 1 FROM FATTURE F WHERE F.SERIEPRIMA = V.SERIEPRIMA) "
                       "ORDER BY V.REGISTRATO"),
        {NomePeriferica(tipo), impronta.dimensione, impronta.impronta});
    if (!db::Avanti(q)) return std::nullopt;
    VenditaRegistrata r;
    r.serieprima = q.value(0).toInt();
    r.data = q.value(1).toDate();
    r.numero = q.value(2).toInt();
    r.archivio = Testo(q.value(3));
    const QString righe = QString::fromUtf8(q.value(4).toByteArray());
    for (const QString &riga : righe.split(QLatin1Char(','), Qt::SkipEmptyParts))
        r.nonTrovati << riga.toInt();
    r.ricerca = Testo(q.value(5));
    r.datiRicerca = q.value(6).toByteArray();
    return r;
}

QString MessaggioRegistrata(const QString &file, const VenditaRegistrata &registrata)
{
    return QStringLiteral("Il file venduto %1 è già stato registrato con il documento nr. %2 del %3: non "
                          "viene registrato di nuovo.")
        .arg(file)
        .arg(registrata.numero)
        .arg(registrata.data.toString(QStringLiteral("dd/MM/yyyy")));
}

QString ArchiviaRegistrata(db::Database &main, const QString &file, const VenditaRegistrata &registrata)
{
    if (!registrata.ricerca.isEmpty()) {
        ScriviRicerca(registrata.ricerca, registrata.datiRicerca);
        RicercaScritta(main, registrata.serieprima);
    }
    const QString previsto =
        registrata.archivio.isEmpty() ? file + QStringLiteral(".registrato") : registrata.archivio;
    QString archivio = previsto;
    // A posting that stopped after its archive copy left only the removal to do.
    if (registrata.archivio.isEmpty() || !QFileInfo::exists(archivio)) {
        for (int n = 1; QFileInfo::exists(archivio); ++n)
            archivio = previsto + QLatin1Char('-') + QString::number(n);
        ArchiviaConSegni(file, archivio, registrata.nonTrovati);
    }
    if (!QFile::remove(file)) throw db::Error(QStringLiteral("Impossibile eliminare il file %1.").arg(file));
    return archivio;
}

QByteArray RecordTestataRicerca(const TestataRicerca &t)
{
    const QString data = t.data.toString(QStringLiteral("ddMMyy"));
    io::FixedRecord r;
    r.Literal("1V1")
        .Code(data, 6, QStringLiteral("Data"))
        .Code(data, 6, QStringLiteral("Data"))
        .Text(t.utente, 20)
        .Text(t.ubicazione, 30)
        .Text(t.citta, 14)
        .Code(t.cap, 5, QStringLiteral("Cap"))
        .Code(t.prov, 2, QStringLiteral("Provincia"))
        .Code(t.affiliato, 11, QStringLiteral("Codice Affiliato"))
        .Digits(t.pdv.toLongLong(), 3, QStringLiteral("Pdv"));
    if (r.Overflow() == QLatin1String("Pdv"))
        throw db::Error(QStringLiteral("Il punto vendita %1 non entra nel campo Pdv del file.").arg(t.pdv));
    if (!r.Overflow().isEmpty())
        throw db::Error(
            QStringLiteral("Il campo %1 della testata non entra nel file della ricerca di mercato.")
                .arg(r.Overflow()));
    return r.Bytes();
}

QByteArray RecordDettaglioRicerca(const QString &codEan, const QString &descrizione, double quantita,
                                  double importo, bool promozione)
{
    QString codice = codEan.trimmed();
    if (codice.startsWith(QLatin1String("00000"))) codice = codice.mid(5, 8);
    const QByteArray qta = NumeroRicerca(quantita, 9);
    const QByteArray imp = NumeroRicerca(importo, 10);
    io::FixedRecord r;
    r.Literal("2").Code(codice.rightJustified(13), 13, QStringLiteral("Codice")).Text(descrizione, 50);
    const QString campo = !r.Overflow().isEmpty() ? r.Overflow()
                          : qta.isEmpty()         ? QStringLiteral("Quantità")
                          : imp.isEmpty()         ? QStringLiteral("Importo")
                                                  : QString();
    if (!campo.isEmpty())
        throw db::Error(
            QStringLiteral("Il codice %1: il campo %2 non entra nel file della ricerca di mercato.")
                .arg(codice, campo));
    QByteArray record = r.Bytes() + qta + imp;
    record += promozione ? QByteArray("TP") : QByteArray("  ");
    record += QByteArray(15, ' ');
    return record;
}

QString NomeRicerca(const QString &cartella, const QDate &data, const QString &pdv)
{
    return cartella + data.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') + Tre(pdv.toInt());
}

namespace {

// A write the other workstation's posting of the same row refuses: the row is taken.
bool Presa(const db::Error &errore)
{
    return errore.Fault() == db::ServerFault::Duplicate || app::Conteso(errore);
}

// The file's row in VENDUTIPRESI.
const QString kChiavePresa = QStringLiteral("TIPO = ? AND DIMENSIONE = ? AND IMPRONTA = ?");

// The first write of the posting's transaction: the file is taken, or the posting is refused
// naming it, before any number. A posting whose document was deleted gives the file back.
void PrendiFile(db::Database &main, Periferica tipo, const QString &file, const ImprontaVendite &impronta,
                const QVariantList &chiave)
{
    const auto registrata = [&] { return CercaRegistrata(main, tipo, impronta); };
    if (const std::optional<VenditaRegistrata> r = registrata())
        throw db::ItemTaken(MessaggioRegistrata(file, *r));
    main.ExecSQL(QStringLiteral("DELETE FROM VENDUTIPRESI WHERE ") + kChiavePresa +
                     QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM FATTURE F WHERE F.SERIEPRIMA = "
                                    "VENDUTIPRESI.SERIEPRIMA)"),
                 chiave);
    try {
        main.ExecSQL(QStringLiteral("INSERT INTO VENDUTIPRESI (TIPO, DIMENSIONE, IMPRONTA) VALUES (?, ?, ?)"),
                     chiave);
    } catch (const db::Error &errore) {
        if (!Presa(errore)) throw;
        // The other workstation committed meanwhile (its document is named), or is still posting.
        std::optional<VenditaRegistrata> r;
        try {
            r = registrata();
        } catch (const db::Error &) {
        }
        throw db::ItemTaken(r ? MessaggioRegistrata(file, *r)
                              : QStringLiteral("Il file venduto %1 è in registrazione su un'altra "
                                               "postazione: non viene registrato di nuovo.")
                                    .arg(file));
    }
}

// The archive name: the first one from `base` that is neither on disk nor another posting's,
// recorded with the file's row, whose unique name keeps a posting running at the same time on
// another workstation from choosing it too.
QString PrendiArchivio(db::Database &main, const QString &base, int serieprima, const QVariantList &chiave)
{
    for (int n = 0;; ++n) {
        const QString nome = n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
        if (QFileInfo::exists(nome) ||
            main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM VENDUTIREGISTRATI WHERE ARCHIVIO = ?"),
                             {nome.left(1024)})
                    .toInt() > 0)
            continue;
        try {
            main.ExecSQL(QStringLiteral("UPDATE VENDUTIPRESI SET SERIEPRIMA = ?, NOMEARCHIVIO = ? WHERE ") +
                             kChiavePresa,
                         QVariantList{serieprima, QFileInfo(nome).fileName().left(255)} + chiave);
            return nome;
        } catch (const db::Error &errore) {
            if (!Presa(errore)) throw;
        }
    }
}

} // namespace

EsitoVendite
PostaVendite(TDati &dati, const ImpostazioniVendite &impostazioni,
             const std::function<void(int, const MonitorChiusura &, const Corrente &)> &progresso)
{
    const bool casse = impostazioni.tipo == Periferica::Casse;
    const QString tipoCodice = casse ? QStringLiteral("EAN") : QStringLiteral("PLU");
    const QDate data = DataVendite(impostazioni.file);
    const ImprontaVendite impronta = Impronta(impostazioni.file);
    const QList<RecordVendita> records = LeggiFileVendite(impostazioni.file);
    const int deposito = records.isEmpty() ? 0 : records.first().magazzino;
    db::Database &main = *dati.Database2;
    if (const std::optional<VenditaRegistrata> registrata =
            CercaRegistrata(main, impostazioni.tipo, impronta))
        throw db::Error(MessaggioRegistrata(impostazioni.file, *registrata));

    EsitoVendite esito;
    MonitorChiusura &m = esito.monitor;
    warehouse::DocumentoMagazzino documento;
    std::map<int, Riepilogo> cassa;
    QList<QPair<QString, Riepilogo>> plu;
    QHash<QString, qsizetype> posizionePlu;
    QList<int> nonTrovati;
    QByteArray ricerca;
    QString nomeRicerca;

    try {
        // The look-ups in one read-only transaction: what the editors left open is given up, as
        // the posting does anyway.
        db::Transaction letture(main, db::Transaction::Pending::Discard, db::Database::Access::ReadOnly);
        QSqlQuery modello = main.Run(
            QStringLiteral("SELECT CODICE, PUNTATORE, SERIE, CAUSALE, TIPO, REGISTRAMAGAZZINO FROM MODELLI "
                           "WHERE CODICE = ?"),
            {impostazioni.modello});
        if (!db::Avanti(modello)) throw warehouse::ErroreInventario(true, warehouse::ProgressivoNonTrovato);
        documento.modello = {Testo(modello.value(0)), Testo(modello.value(1)), Testo(modello.value(2)),
                             Testo(modello.value(3)), Testo(modello.value(4)), Testo(modello.value(5))};
        if (documento.modello.serie.isEmpty()) documento.modello.serie = QStringLiteral("A");
        modello.finish();
        // The day's stock moves on the deposit the file names: one this company does not have
        // refuses the file by its field, before anything is posted.
        if (!records.isEmpty() &&
            main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM DEPOSITI WHERE NUM_MAG = ?"), {deposito})
                    .toInt() == 0)
            throw db::Error(io::ValoreNonValido(QString::fromLatin1(kMagVend.nome), records.first().riga + 1,
                                                impostazioni.file));
        documento.data = data;
        documento.soggetto = QStringLiteral("Clienti");
        documento.codice = 0;
        documento.codMas = main.SelectValue(
            QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = 'Clienti' ORDER BY DES_MAS"));
        documento.segno = QStringLiteral("D");
        documento.descrizione = QStringLiteral("Chiusura ") + NomePeriferica(impostazioni.tipo);
        documento.dataDescrizione = impostazioni.oggi;
        documento.calcola = QStringLiteral("S");

        if (impostazioni.ricerca) {
            QSqlQuery sede = main.Run(
                QStringLiteral("SELECT UBICAZIONE, CITTA, CAP, PROV, PDV FROM DEPOSITI WHERE NUM_MAG = ?"),
                {app::SettingInteger(QStringLiteral("MagRif"))});
            TestataRicerca t;
            t.data = data;
            t.utente = app::Setting(QStringLiteral("User_Name"));
            t.affiliato = app::Setting(QStringLiteral("CodiceAffiliato"));
            if (db::Avanti(sede)) {
                t.ubicazione = Testo(sede.value(0));
                t.citta = Testo(sede.value(1));
                t.cap = Testo(sede.value(2));
                t.prov = Testo(sede.value(3));
                t.pdv = Testo(sede.value(4));
            }
            ricerca = RecordTestataRicerca(t) + "\r\n";
            nomeRicerca = io::PercorsoLocale(NomeRicerca(impostazioni.cartellaRicerca, data, t.pdv));
        }

        Ricerche cerca(dati, impostazioni.costoFifo, impostazioni.oggi);
        for (const RecordVendita &r : records) {
            ++m.lette;
            const Money importo = Money::FromDouble(r.importo);
            m.importo += importo;
            Corrente corrente;
            corrente.importo = r.importo;
            const bool reparto = r.tipo.startsWith(QLatin1Char('R'));
            QString codice = CodiceVendita(r.codEan);
            if (casse && !reparto) codice = CodiceInterno(codice);
            corrente.codice = codice;
            auto avanza = [&] {
                if (progresso) progresso(m.lette, m, corrente);
            };
            if (reparto) {
                m.reparto += importo;
                corrente.descrizione = QStringLiteral("Reparto ") + codice;
                avanza();
                continue;
            }
            const Codice &trovato = cerca.CercaCodice(codice, tipoCodice);
            if (!trovato.trovato) {
                ++m.nonTrovate;
                m.nonTrovato += importo;
                corrente.descrizione = QStringLiteral("Codice non trovato");
                nonTrovati << r.riga;
                avanza();
                continue;
            }
            if (trovato.promozione) {
                m.promozione += importo;
                ++m.promozioni;
            }
            const Articolo &articolo = cerca.CercaArticolo(trovato.codArt);
            if (!articolo.trovato) {
                avanza();
                continue;
            }
            corrente.descrizione = articolo.descrizione;
            if (!nomeRicerca.isEmpty())
                ricerca += RecordDettaglioRicerca(r.codEan, articolo.descrizione, r.quantita, r.importo,
                                                  trovato.promozione) +
                           "\r\n";
            const Reparto &rep = cerca.CercaReparto(articolo.codRep);
            const double scorporo = (rep.aliquota + 100) / 100;
            const Money netto = Money::FromDouble(r.importo / scorporo);
            m.imponibile += netto;
            if (r.quantita == 0) {
                avanza();
                continue;
            }

            warehouse::RigaMagazzino riga;
            riga.articolo = trovato.codArt;
            riga.codiceProdotto = trovato.codAlt;
            riga.deposito = deposito;
            riga.codRep = articolo.codRep;
            riga.codIva = rep.codIva;
            riga.rigoLibero = articolo.descrizione;
            double quantitaCosto = r.quantita;
            double confezione = r.quantita;
            double costo = 0;
            if (!casse) {
                // Waste counts only as a whole percentage.
                const double sfido = articolo.sfido == std::floor(articolo.sfido) ? articolo.sfido : 0;
                confezione = r.quantita * (sfido + 100) / 100;
                if (articolo.dettagli) {
                    if (const std::optional<Componente> kit = cerca.CercaComponente(trovato.codArt)) {
                        riga.articolo = kit->articolo;
                        riga.codiceProdotto = kit->codAlt;
                        quantitaCosto = kit->pezzi * r.quantita;
                        confezione = kit->pezzi * confezione;
                        riga.rigoLibero = QStringLiteral("Ex.") + articolo.descrizione;
                    }
                }
            }
            costo = cerca.Costo(riga.articolo);
            riga.rigoLibero = riga.rigoLibero.left(40);
            riga.confezione = confezione;
            riga.unitarioIC = Quattro(r.importo / confezione);
            riga.unitarioIE = Quattro(riga.unitarioIC / scorporo);
            documento.righe << riga;

            const Money valoreCosto = Money::FromDouble(quantitaCosto * costo);
            Riepilogo &dip = cassa[articolo.codRep];
            dip.a = rep.descrizione;
            dip.b = rep.famiglia;
            dip.c = rep.subFamiglia;
            dip.venduto += netto;
            dip.costo += valoreCosto;
            ++dip.referenze;
            if (costo != 0) {
                dip.vendutoC += netto;
                m.imponibileCosto += netto;
                m.costo += valoreCosto;
            }
            auto pos = posizionePlu.find(articolo.idArt);
            if (pos == posizionePlu.end()) {
                pos = posizionePlu.insert(articolo.idArt, plu.size());
                plu.append({articolo.idArt, Riepilogo{}});
            }
            Riepilogo &art = plu[pos.value()].second;
            art.a = articolo.descrizione;
            art.quantita += quantitaCosto;
            art.venduto += netto;
            art.costo += valoreCosto;
            if (costo != 0) art.vendutoC += netto;
            corrente.quantita = quantitaCosto;
            avanza();
        }
        letture.Commit();
    } catch (const warehouse::ErroreInventario &) {
        throw db::Error(warehouse::RegistrazioneAnnullata);
    }

    // What stays whatever becomes of the posting: the summaries. The sales file itself is not
    // touched before the commit, so that its date and digest stay those it came with.
    ScriviRiepiloghi(*dati.Database3, cassa, plu);

    // The research file is written only once the document is committed, so that a failed posting
    // leaves none for the upload to send; the posting's row keeps it until then, so that a posting
    // stopped after its commit has it written when the sales file is found again.

    // Two workstations posting the same file: the second one meets the first one's row in its
    // own transaction and is refused, with nothing written and no number taken.
    const QVariantList chiave{NomePeriferica(impostazioni.tipo), impronta.dimensione, impronta.impronta};
    documento.primaDeiNumeri = [&](db::Database &db) {
        PrendiFile(db, impostazioni.tipo, impostazioni.file, impronta, chiave);
    };
    QString archivio;
    documento.nellaTransazione = [&](db::Database &db, const warehouse::EsitoInventario &posta) {
        archivio = PrendiArchivio(
            db, io::PercorsoLocale(NomeArchivio(impostazioni.archivio, impostazioni.tipo, data, deposito)),
            posta.serieprima, chiave);
        QStringList righe;
        for (int riga : nonTrovati)
            righe << QString::number(riga);
        db.ExecSQL(
            QStringLiteral("INSERT INTO VENDUTIREGISTRATI (SERIEPRIMA, TIPO, NOMEFILE, DIMENSIONE, "
                           "IMPRONTA, DATAVENDITE, NUMDOC, ARCHIVIO, NONTROVATI, RICERCA, RICERCADATI) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
            {posta.serieprima, NomePeriferica(impostazioni.tipo), impronta.nome.left(1024),
             impronta.dimensione, impronta.impronta, data, posta.numero, archivio.left(1024),
             righe.join(QLatin1Char(',')), nomeRicerca.isEmpty() ? QVariant() : QVariant(nomeRicerca),
             nomeRicerca.isEmpty() ? QVariant() : QVariant(ricerca)});
        if (DopoFaseVendite) DopoFaseVendite(FaseVendite::Registrazione);
    };
    int serieprima = 0;
    try {
        const warehouse::EsitoInventario posta = warehouse::RegistraDocumento(dati, documento);
        esito.numero = posta.numero;
        esito.righe = posta.righe;
        serieprima = posta.serieprima;
    } catch (const warehouse::ErroreInventario &) {
        throw db::Error(warehouse::RegistrazioneAnnullata);
    }
    if (DopoFaseVendite) DopoFaseVendite(FaseVendite::Commit);
    if (!nomeRicerca.isEmpty()) {
        try {
            ScriviRicerca(nomeRicerca, ricerca);
            esito.ricerca = nomeRicerca;
            RicercaScritta(main, serieprima);
        } catch (const db::Error &errore) {
            esito.avvisoArchivio = errore.Message();
        }
    }

    // Posted: the sales file must not stay under its name. Its archive copy takes the marks of the
    // codes not found and its name only when complete; a failed archive leaves the file renamed in
    // place (and were even that to fail, the next reception finds it recorded as posted).
    try {
        esito.archivio = ArchiviaConSegni(impostazioni.file, archivio, nonTrovati);
        if (DopoFaseVendite) DopoFaseVendite(FaseVendite::Archivio);
        if (!QFile::remove(impostazioni.file))
            throw db::Error(QStringLiteral("Impossibile eliminare il file %1.").arg(impostazioni.file));
    } catch (const db::Error &errore) {
        QString nome = impostazioni.file + QStringLiteral(".registrato");
        for (int n = 1; QFileInfo::exists(nome); ++n)
            nome = impostazioni.file + QStringLiteral(".registrato-") + QString::number(n);
        const bool rinominato = QFile::rename(impostazioni.file, nome);
        if (rinominato && esito.archivio.isEmpty()) esito.archivio = nome;
        const QString avviso =
            errore.Message() +
            (rinominato ? QStringLiteral(" Il file venduto registrato è stato rinominato in %1.").arg(nome)
                        : QStringLiteral(" Il file venduto registrato è rimasto in %1: non "
                                         "registrarlo di nuovo.")
                              .arg(impostazioni.file));
        esito.avvisoArchivio += (esito.avvisoArchivio.isEmpty() ? QString() : QStringLiteral("\n")) + avviso;
    }
    return esito;
}

} // namespace pos
