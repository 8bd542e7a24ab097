#include "platform/io/Paradox.h"

#include "platform/core/Motivo.h"
#include "platform/db/Error.h"
#include "platform/io/Sostituisci.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QTime>

// pxlib's header declares its C functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace io {

namespace {

constexpr int kInizioCampiVecchi = 0x58;
constexpr int kInizioCampi = 0x78;
constexpr int kTestaBlocco = 6;
// Paradox dates count days from 1 January of year 1, which is Julian day 1721426.
constexpr qint64 kGiornoZero = 1721425;

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

int U16(const QByteArray &b, int at)
{
    return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8;
}

qint64 U32(const QByteArray &b, int at)
{
    return qint64(quint8(b[at])) | qint64(quint8(b[at + 1])) << 8 | qint64(quint8(b[at + 2])) << 16 |
           qint64(quint8(b[at + 3])) << 24;
}

struct Tipo {
    int codice;
    char lettera;
    int larghezza; // 0: declared by the field
};

const Tipo kTipi[] = {
    {pxfAlpha, 'A', 0},    {pxfDate, 'D', 4},        {pxfShort, 'S', 2},   {pxfLong, 'I', 4},
    {pxfCurrency, '$', 8}, {pxfNumber, 'N', 8},      {pxfLogical, 'L', 1}, {pxfMemoBLOb, 'M', 0},
    {pxfBLOb, 'B', 0},     {pxfFmtMemoBLOb, 'F', 0}, {pxfOLE, 'O', 0},     {pxfGraphic, 'G', 0},
    {pxfTime, 'T', 4},     {pxfTimestamp, '@', 8},   {pxfAutoInc, '+', 4}, {pxfBCD, '#', 17},
    {pxfBytes, 'Y', 0},
};

const Tipo *TipoDiCodice(int codice)
{
    for (const Tipo &t : kTipi)
        if (t.codice == codice) return &t;
    return nullptr;
}

const Tipo *TipoDiLettera(char lettera)
{
    for (const Tipo &t : kTipi)
        if (t.lettera == lettera) return &t;
    return nullptr;
}

QByteArray EncodingDi(int codePage)
{
    switch (codePage) {
    case 437:
    case 850:
    case 852:
    case 865:
        return "IBM" + QByteArray::number(codePage);
    default:
        if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
        return "windows-1252";
    }
}

// Big-endian with the sign bit flipped: Paradox's way of making integers sort as bytes.
qint64 Intero(const char *p, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | quint8(p[i]);
    const quint64 segno = quint64(1) << (8 * n - 1);
    v ^= segno;
    // Sign-extend from n bytes.
    if (v & segno) return qint64(v | ~((segno << 1) - 1));
    return qint64(v);
}

void ScriviIntero(char *p, int n, qint64 valore)
{
    quint64 v = quint64(valore) ^ (quint64(1) << (8 * n - 1));
    for (int i = n - 1; i >= 0; --i) {
        p[i] = char(v & 0xFF);
        v >>= 8;
    }
}

double Reale(const char *p)
{
    unsigned char b[8];
    std::memcpy(b, p, 8);
    if (b[0] & 0x80) {
        b[0] &= 0x7F;
    } else {
        for (unsigned char &c : b)
            c = static_cast<unsigned char>(~c);
    }
    quint64 v = 0;
    for (unsigned char c : b)
        v = v << 8 | c;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

void ScriviReale(char *p, double d)
{
    quint64 v;
    std::memcpy(&v, &d, 8);
    unsigned char b[8];
    for (int i = 7; i >= 0; --i) {
        b[i] = static_cast<unsigned char>(v & 0xFF);
        v >>= 8;
    }
    if (b[0] & 0x80) {
        for (unsigned char &c : b)
            c = static_cast<unsigned char>(~c);
    } else {
        b[0] |= 0x80;
    }
    std::memcpy(p, b, 8);
}

bool TuttiZero(const char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

void Segnala(pxdoc_t *, int tipo, const char *messaggio, void *dati)
{
    // pxlib's own words are English: they go to the log, the caller says what failed.
    qWarning().noquote() << "pxlib" << tipo << QString::fromLocal8Bit(messaggio);
    if (dati != nullptr && tipo != PX_Warning)
        *static_cast<QString *>(dati) = QString::fromLocal8Bit(messaggio);
}

} // namespace

ParadoxIntestazione ControllaParadox(const QString &percorso)
{
    const QString nome = Native(percorso);
    const auto danneggiato = [&nome](const QString &motivo) {
        return db::Error(
            QStringLiteral("Il file %1 non è una tabella Paradox integra: %2.").arg(nome, motivo));
    };
    if (!QFileInfo(percorso).isFile()) throw db::Error(QStringLiteral("Il file %1 non esiste.").arg(nome));
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(
            ConMotivo(QStringLiteral("Impossibile aprire il file %1").arg(nome), file.errorString()));
    const qint64 dimensione = file.size();
    const QByteArray testa = file.read(kInizioCampiVecchi);
    if (testa.size() < kInizioCampiVecchi)
        throw danneggiato(QStringLiteral("il file è più corto dell'intestazione"));

    ParadoxIntestazione h;
    h.lunghezzaRecord = U16(testa, 0x00);
    h.lunghezzaIntestazione = U16(testa, 0x02);
    const int tipoFile = quint8(testa[0x04]);
    const int kiloBlocco = quint8(testa[0x05]);
    const qint64 record = U32(testa, 0x06);
    h.blocchi = U16(testa, 0x0C);
    const int primo = U16(testa, 0x0E);
    const int campi = U16(testa, 0x21);
    const int versione = quint8(testa[0x39]);
    if (tipoFile != pxfFileTypIndexDB && tipoFile != pxfFileTypNonIndexDB)
        throw danneggiato(QStringLiteral("non è una tabella di dati (tipo %1)").arg(tipoFile));
    if (kiloBlocco != 1 && kiloBlocco != 2 && kiloBlocco != 3 && kiloBlocco != 4 && kiloBlocco != 8 &&
        kiloBlocco != 16 && kiloBlocco != 32)
        throw danneggiato(QStringLiteral("dimensione dei blocchi %1 sconosciuta").arg(kiloBlocco));
    if (versione < 3 || versione > 12)
        throw danneggiato(QStringLiteral("versione %1 sconosciuta").arg(versione));
    h.dimensioneBlocco = kiloBlocco * 0x400;
    const int inizioCampi = versione >= 5 ? kInizioCampi : kInizioCampiVecchi;
    if (campi < 1 || campi > 255) throw danneggiato(QStringLiteral("%1 campi dichiarati").arg(campi));
    if (h.lunghezzaIntestazione < inizioCampi + 2 * campi || h.lunghezzaIntestazione > dimensione)
        throw danneggiato(QStringLiteral("l'intestazione dichiara %1 byte su un file di %2")
                              .arg(h.lunghezzaIntestazione)
                              .arg(dimensione));
    if (h.lunghezzaRecord < 1 || h.lunghezzaRecord > h.dimensioneBlocco - kTestaBlocco)
        throw danneggiato(QStringLiteral("record di %1 byte in blocchi di %2")
                              .arg(h.lunghezzaRecord)
                              .arg(h.dimensioneBlocco));
    if (!file.seek(0))
        throw db::Error(
            ConMotivo(QStringLiteral("Errore di lettura del file %1").arg(nome), file.errorString()));
    const QByteArray intestazione = file.read(h.lunghezzaIntestazione);
    if (intestazione.size() != h.lunghezzaIntestazione)
        throw db::Error(
            ConMotivo(QStringLiteral("Errore di lettura del file %1").arg(nome), file.errorString()));
    h.codePage = versione >= 5 ? U16(intestazione, 0x6A) : 0;
    // From version 4 on the first key holds a fixed mark and the key is further on. pxlib would
    // decode the blocks of a table that claims a key with it, and then count garbage.
    const qint64 chiave = U32(intestazione, 0x25);
    const bool marcata = chiave == 0xFF00FF00;
    if ((chiave != 0 && !marcata) || (marcata && versione >= 5 && U32(intestazione, 0x5C) != 0))
        throw danneggiato(QStringLiteral("la tabella è protetta da password"));

    int somma = 0;
    for (int i = 0; i < campi; ++i) {
        const int codice = quint8(intestazione[inizioCampi + 2 * i]);
        const int larghezza = quint8(intestazione[inizioCampi + 2 * i + 1]);
        const Tipo *tipo = TipoDiCodice(codice);
        if (tipo == nullptr)
            throw danneggiato(QStringLiteral("il campo %1 ha un tipo sconosciuto").arg(i + 1));
        if (larghezza < 1 || (tipo->larghezza > 0 && larghezza != tipo->larghezza))
            throw danneggiato(QStringLiteral("il campo %1 dichiara %2 byte per il tipo %3")
                                  .arg(i + 1)
                                  .arg(larghezza)
                                  .arg(QLatin1Char(tipo->lettera)));
        h.campi << ParadoxCampo{QString(), tipo->lettera, larghezza};
        somma += larghezza;
    }
    if (somma != h.lunghezzaRecord)
        throw danneggiato(QStringLiteral("i campi occupano %1 byte ma il record ne dichiara %2")
                              .arg(somma)
                              .arg(h.lunghezzaRecord));
    // After the field types: a pointer to the table name, one per field name, the table name in
    // a fixed room (larger from version 7 on) and then the field names, each ended by a zero
    // byte. They must all end inside the header, or pxlib would read past it for them.
    int at = inizioCampi + 2 * campi + 4 + 4 * campi + (versione >= 12 ? 261 : 79);
    for (int i = 0; i < campi; ++i) {
        const int fine = at < intestazione.size() ? int(intestazione.indexOf('\0', at)) : -1;
        if (fine < 0)
            throw danneggiato(QStringLiteral("il nome del campo %1 non è nell'intestazione").arg(i + 1));
        h.campi[i].nome = QString::fromLatin1(intestazione.mid(at, fine - at)).trimmed().toUpper();
        at = fine + 1;
    }

    // The data blocks: inside the file, linked without a loop, holding the records claimed.
    if (h.lunghezzaIntestazione + qint64(h.blocchi) * h.dimensioneBlocco > dimensione)
        throw danneggiato(
            QStringLiteral("l'intestazione dichiara %1 blocchi di dati ma il file ne contiene %2")
                .arg(h.blocchi)
                .arg((dimensione - h.lunghezzaIntestazione) / h.dimensioneBlocco));
    const int perBlocco = (h.dimensioneBlocco - kTestaBlocco) / h.lunghezzaRecord;
    if (record > qint64(h.blocchi) * perBlocco)
        throw danneggiato(
            QStringLiteral("l'intestazione dichiara %1 record ma i blocchi ne contengono al più %2")
                .arg(record)
                .arg(qint64(h.blocchi) * perBlocco));
    qint64 contati = 0;
    QSet<int> visti;
    for (int blocco = primo; blocco != 0;) {
        if (blocco < 1 || blocco > h.blocchi || visti.contains(blocco))
            throw danneggiato(
                QStringLiteral("catena dei blocchi di dati non valida al blocco %1").arg(blocco));
        visti.insert(blocco);
        if (!file.seek(h.lunghezzaIntestazione + qint64(blocco - 1) * h.dimensioneBlocco))
            throw danneggiato(QStringLiteral("blocco %1 fuori dal file").arg(blocco));
        const QByteArray testaBlocco = file.read(kTestaBlocco);
        if (testaBlocco.size() != kTestaBlocco)
            throw danneggiato(QStringLiteral("blocco %1 interrotto").arg(blocco));
        const int aggiunti = qint16(U16(testaBlocco, 4));
        if (aggiunti % h.lunghezzaRecord != 0 || aggiunti / h.lunghezzaRecord + 1 < 0 ||
            aggiunti / h.lunghezzaRecord + 1 > perBlocco)
            throw danneggiato(
                QStringLiteral("il blocco %1 dichiara un numero di record non valido").arg(blocco));
        contati += aggiunti / h.lunghezzaRecord + 1;
        blocco = U16(testaBlocco, 0);
    }
    if (contati != record)
        throw danneggiato(QStringLiteral("l'intestazione dichiara %1 record ma i blocchi ne contengono %2")
                              .arg(record)
                              .arg(contati));
    h.record = int(record);
    return h;
}

struct ParadoxTable::Handle {
    pxdoc_t *doc = nullptr;
    FILE *file = nullptr;
    bool aperto = false; // opened or created: PX_close has something to close
    QString errore;
    ~Handle() { Close(); }
    void Close()
    {
        if (doc != nullptr) {
            if (aperto) PX_close(doc);
            PX_delete(doc);
        }
        aperto = false;
        doc = nullptr;
        if (file != nullptr) std::fclose(file);
        file = nullptr;
    }
};

ParadoxTable::ParadoxTable(const QString &path) : m_handle(std::make_unique<Handle>()), m_path(path)
{
    static const bool avviato = [] {
        PX_boot();
        return true;
    }();
    Q_UNUSED(avviato);
    m_handle->doc = PX_new3(Segnala, nullptr, nullptr, nullptr, &m_handle->errore);
    if (m_handle->doc == nullptr)
        throw db::Error(
            QStringLiteral("Impossibile aprire il file %1: memoria insufficiente.").arg(Native(path)));
}

ParadoxTable::~ParadoxTable()
{
    m_handle->Close();
    if (m_created && !m_workPath.isEmpty()) QFile::remove(m_workPath);
}

void ParadoxTable::Fail(const QString &what) const
{
    if (!m_handle->errore.isEmpty()) qWarning().noquote() << what << "-" << m_handle->errore;
    throw db::Error(what);
}

std::unique_ptr<ParadoxTable> ParadoxTable::Open(const QString &path, bool write)
{
    const ParadoxIntestazione h = ControllaParadox(path);
    std::unique_ptr<ParadoxTable> table(new ParadoxTable(path));
    table->m_write = write;
    table->m_fields = h.campi;
    for (const ParadoxCampo &campo : h.campi) {
        table->m_offsets << table->m_recordLength;
        table->m_recordLength += campo.larghezza;
    }
    table->m_encoding = EncodingDi(h.codePage);
    table->m_handle->file = std::fopen(QFile::encodeName(path).constData(), write ? "r+b" : "rb");
    if (table->m_handle->file == nullptr) {
        const int codice = errno;
        throw db::Error(ConMotivo(QStringLiteral("Impossibile aprire il file %1").arg(Native(path)),
                                  QString::fromLocal8Bit(std::strerror(codice)), CausaDiErrno(codice)));
    }
    if (PX_open_fp(table->m_handle->doc, table->m_handle->file) < 0)
        table->Fail(QStringLiteral("Il file %1 non è una tabella Paradox leggibile.").arg(Native(path)));
    table->m_handle->aperto = true;
    PX_set_parameter(table->m_handle->doc, "warning", "false");
    if (PX_get_num_records(table->m_handle->doc) != h.record ||
        PX_get_num_fields(table->m_handle->doc) != h.campi.size() ||
        PX_get_recordsize(table->m_handle->doc) != h.lunghezzaRecord)
        table->Fail(QStringLiteral("Il file %1 non è una tabella Paradox leggibile.").arg(Native(path)));
    return table;
}

std::unique_ptr<ParadoxTable> ParadoxTable::Create(const QString &path, const QList<ParadoxCampo> &fields)
{
    const auto rifiuta = [&path](const QString &motivo) {
        return db::Error(QStringLiteral("Impossibile creare il file %1: %2.").arg(Native(path), motivo));
    };
    if (fields.isEmpty() || fields.size() > 255) throw rifiuta(QStringLiteral("numero di campi non valido"));
    QSet<QString> nomi;
    for (const ParadoxCampo &campo : fields) {
        const Tipo *tipo = TipoDiLettera(campo.tipo);
        const bool scrivibile = tipo != nullptr && QByteArray("ANS$ILD").contains(campo.tipo);
        if (!scrivibile)
            throw rifiuta(QStringLiteral("tipo '%1' del campo %2 non scrivibile")
                              .arg(QLatin1Char(campo.tipo))
                              .arg(campo.nome));
        const int larghezza = tipo->larghezza > 0 ? tipo->larghezza : campo.larghezza;
        if (larghezza < 1 || larghezza > 255 ||
            (tipo->larghezza > 0 && campo.larghezza != 0 && campo.larghezza != larghezza))
            throw rifiuta(QStringLiteral("larghezza %1 non valida per il campo %2")
                              .arg(campo.larghezza)
                              .arg(campo.nome));
        const QString nome = campo.nome.trimmed().toUpper();
        if (nome.isEmpty() || nome.size() > 25 || nome.toLatin1() != nome.toUtf8() || nomi.contains(nome))
            throw rifiuta(QStringLiteral("nome di campo non valido \"%1\"").arg(campo.nome));
        nomi.insert(nome);
    }
    std::unique_ptr<ParadoxTable> table(new ParadoxTable(path));
    table->m_created = true;
    table->m_write = true;
    table->m_workPath = path + QStringLiteral(".nuovo");
    table->m_encoding = "windows-1252";
    QFile::remove(table->m_workPath);
    // pxlib keeps the field list and frees it with the document: it is allocated with its own
    // allocator.
    pxdoc_t *doc = table->m_handle->doc;
    auto *campi = static_cast<pxfield_t *>(doc->malloc(doc, sizeof(pxfield_t) * fields.size(), "campi"));
    for (int i = 0; i < fields.size(); ++i) {
        const Tipo *tipo = TipoDiLettera(fields.at(i).tipo);
        const QByteArray nome = fields.at(i).nome.trimmed().toUpper().toLatin1();
        campi[i].px_fname = static_cast<char *>(doc->malloc(doc, size_t(nome.size() + 1), "nome"));
        std::memcpy(campi[i].px_fname, nome.constData(), size_t(nome.size() + 1));
        campi[i].px_ftype = char(tipo->codice);
        campi[i].px_flen = tipo->larghezza > 0 ? tipo->larghezza : fields.at(i).larghezza;
        campi[i].px_fdc = 0;
        table->m_fields << ParadoxCampo{QString::fromLatin1(nome), tipo->lettera, campi[i].px_flen};
        table->m_offsets << table->m_recordLength;
        table->m_recordLength += campi[i].px_flen;
    }
    table->m_handle->file = std::fopen(QFile::encodeName(table->m_workPath).constData(), "w+b");
    if (table->m_handle->file == nullptr) {
        const int codice = errno;
        doc->free(doc, campi); // not yet owned by the document
        throw db::Error(ConMotivo(QStringLiteral("Impossibile creare il file %1").arg(Native(path)),
                                  QString::fromLocal8Bit(std::strerror(codice)), CausaDiErrno(codice)));
    }
    if (PX_create_fp(doc, campi, int(fields.size()), table->m_handle->file, pxfFileTypNonIndexDB) < 0)
        table->Fail(QStringLiteral("Impossibile creare il file %1.").arg(Native(path)));
    table->m_handle->aperto = true;
    doc->px_head->px_doscodepage = 1252;
    const QByteArray nomeTabella = QFileInfo(path).fileName().toLatin1();
    PX_set_parameter(doc, "tablename", nomeTabella.constData());
    return table;
}

bool ParadoxTable::HasField(const QString &name) const
{
    for (const ParadoxCampo &campo : m_fields)
        if (campo.nome == name.trimmed().toUpper()) return true;
    return false;
}

int ParadoxTable::RecordCount() const
{
    return m_handle->doc ? PX_get_num_records(m_handle->doc) : 0;
}

QByteArray ParadoxTable::Raw(int record) const
{
    if (record < 0 || record >= RecordCount())
        throw db::Error(QStringLiteral("File %1: il record %2 non esiste (il file ne ha %3).")
                            .arg(Native(m_path))
                            .arg(record + 1)
                            .arg(RecordCount()));
    QByteArray dati(m_recordLength, '\0');
    if (PX_get_record(m_handle->doc, record, dati.data()) == nullptr)
        Fail(QStringLiteral("Errore di lettura del file %1 al record %2.")
                 .arg(Native(m_path))
                 .arg(record + 1));
    return dati;
}

QString ParadoxTable::Untrimmed(int record, const QString &name) const
{
    const QString nome = name.trimmed().toUpper();
    for (int i = 0; i < m_fields.size(); ++i) {
        const ParadoxCampo &campo = m_fields.at(i);
        if (campo.nome != nome || campo.tipo != 'A') continue;
        const QByteArray dati = Raw(record);
        const char *p = dati.constData() + m_offsets.at(i);
        QByteArray testo(p, int(qstrnlen(p, uint(campo.larghezza))));
        while (!testo.isEmpty() && testo.back() == ' ')
            testo.chop(1);
        QStringDecoder decoder(m_encoding.constData());
        return QString(decoder(testo));
    }
    return {};
}

QVariantHash ParadoxTable::Record(int record) const
{
    const QByteArray dati = Raw(record);
    QVariantHash valori;
    for (int i = 0; i < m_fields.size(); ++i) {
        const ParadoxCampo &campo = m_fields.at(i);
        const char *p = dati.constData() + m_offsets.at(i);
        QVariant valore;
        if (!TuttiZero(p, campo.larghezza) || campo.tipo == 'A') {
            switch (campo.tipo) {
            case 'A': {
                const int fine = int(qstrnlen(p, uint(campo.larghezza)));
                if (fine > 0) {
                    QStringDecoder decoder(m_encoding.constData());
                    valore = QString(decoder(QByteArrayView(p, fine))).trimmed();
                }
                break;
            }
            case 'S':
            case 'I':
            case '+':
                valore = Intero(p, campo.larghezza);
                break;
            case 'D':
                valore = QDate::fromJulianDay(Intero(p, 4) + kGiornoZero);
                break;
            case 'T':
                valore = QTime::fromMSecsSinceStartOfDay(int(Intero(p, 4) % 86400000));
                break;
            case 'N':
            case '$': {
                // A number no writer stores (not-a-number, infinity) is as unreadable as garbage.
                const double d = Reale(p);
                if (std::isfinite(d)) valore = d;
                break;
            }
            case '@': {
                const double ms = Reale(p);
                if (std::isfinite(ms) && ms >= 0 && ms < 4e14) {
                    const qint64 intero = qint64(ms);
                    valore = QDateTime(QDate::fromJulianDay(intero / 86400000 + kGiornoZero),
                                       QTime::fromMSecsSinceStartOfDay(int(intero % 86400000)));
                }
                break;
            }
            case 'L':
                valore = quint8(p[0]) != 0x80;
                break;
            default:
                break; // memos and binary objects live in a separate file
            }
        }
        valori.insert(campo.nome, valore);
    }
    return valori;
}

QByteArray ParadoxTable::Encoded(const QByteArray &base, const QVariantHash &values) const
{
    QByteArray dati = base;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString nome = it.key().trimmed().toUpper();
        int i = 0;
        while (i < m_fields.size() && m_fields.at(i).nome != nome)
            ++i;
        if (i == m_fields.size())
            throw db::Error(QStringLiteral("File %1: il campo %2 non esiste.").arg(Native(m_path), it.key()));
        const ParadoxCampo &campo = m_fields.at(i);
        char *p = dati.data() + m_offsets.at(i);
        const QVariant &valore = it.value();
        const auto nonValido = [&] {
            return db::Error(QStringLiteral("File %1: il valore \"%2\" non è valido per il campo %3.")
                                 .arg(Native(m_path), valore.toString().left(40), campo.nome));
        };
        std::memset(p, 0, size_t(campo.larghezza));
        if (valore.isNull() || !valore.isValid()) continue;
        bool ok = true;
        switch (campo.tipo) {
        case 'A': {
            QStringEncoder encoder(m_encoding.constData());
            const QByteArray testo = encoder(valore.toString());
            if (testo.size() > campo.larghezza)
                throw db::Error(
                    QStringLiteral(
                        "File %1: il valore \"%2\" del campo %3 supera le %4 posizioni dichiarate.")
                        .arg(Native(m_path), valore.toString().left(40), campo.nome)
                        .arg(campo.larghezza));
            std::memcpy(p, testo.constData(), size_t(testo.size()));
            break;
        }
        case 'S':
        case 'I': {
            const qint64 n = valore.toLongLong(&ok);
            const qint64 limite = campo.tipo == 'S' ? 32767 : std::numeric_limits<qint32>::max();
            if (!ok || n > limite || n < -limite || valore.toDouble() != double(n)) throw nonValido();
            ScriviIntero(p, campo.larghezza, n);
            break;
        }
        case 'N':
        case '$': {
            const double d = valore.toDouble(&ok);
            if (!ok || !std::isfinite(d)) throw nonValido();
            ScriviReale(p, d);
            break;
        }
        case 'D': {
            const QDate data = valore.toDate();
            if (!data.isValid() || data.year() < 1 || data.year() > 9999) throw nonValido();
            ScriviIntero(p, 4, data.toJulianDay() - kGiornoZero);
            break;
        }
        case 'L':
            p[0] = char(valore.toBool() ? 0x81 : 0x80);
            break;
        default:
            throw db::Error(
                QStringLiteral("File %1: il campo %2 non è scrivibile.").arg(Native(m_path), campo.nome));
        }
    }
    return dati;
}

void ParadoxTable::Append(const QVariantHash &values)
{
    if (!m_write || !m_handle->doc)
        throw db::Error(QStringLiteral("Il file %1 non è aperto in scrittura.").arg(Native(m_path)));
    // Every value is encoded before the record is written: a refusal writes nothing.
    QByteArray dati = Encoded(QByteArray(m_recordLength, '\0'), values);
    if (PX_put_recordn(m_handle->doc, dati.data(), RecordCount()) < 0)
        Fail(QStringLiteral("Impossibile scrivere il file %1.").arg(Native(m_path)));
}

void ParadoxTable::Update(int record, const QVariantHash &values)
{
    if (!m_write || !m_handle->doc)
        throw db::Error(QStringLiteral("Il file %1 non è aperto in scrittura.").arg(Native(m_path)));
    QByteArray dati = Encoded(Raw(record), values);
    if (PX_put_recordn(m_handle->doc, dati.data(), record) < 0)
        Fail(QStringLiteral("Impossibile scrivere il file %1.").arg(Native(m_path)));
}

void ParadoxTable::Commit()
{
    if (!m_handle->doc) return;
    m_handle->Close();
    if (!m_created) return;
    if (!SostituisciFile(m_workPath, m_path)) {
        QFile::remove(m_workPath);
        m_workPath.clear();
        throw db::Error(QStringLiteral("Impossibile creare il file %1.").arg(Native(m_path)));
    }
    m_workPath.clear();
}

} // namespace io
