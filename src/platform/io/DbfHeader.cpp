/*
 * Reads the fixed header and the field descriptors of a dBase file and refuses the file unless
 * they agree with each other and with its size. ControllaDbf works in file order: version,
 * declared lengths, descriptors up to their terminator, then the totals over fields and records,
 * so that a length is checked before it is used to read. DbfReader and DbfWriter::Open call it
 * before shapelib opens the file.
 */
#include "platform/io/DbfHeader.h"

#include "platform/core/Motivo.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace io {

namespace {

constexpr int kIntestazioneFissa = 32;
constexpr int kDescrittore = 32;

// Lowest byte first: 10 27 00 00 gives 0x2710, which is 10000. The quint8 casts keep a byte from
// 0x80 up from being sign-extended over the higher ones. The caller must make sure that b holds
// four bytes from at.
quint32 Uint32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}

int Uint16(const QByteArray &b, int at)
{
    return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8;
}

bool VersioneNota(quint8 versione)
{
    // dBase III/IV/5, FoxBase/FoxPro and Visual FoxPro, with or without memo files.
    static const QByteArray note("\x02\x03\x04\x05\x30\x31\x32\x43\x63\x83\x8B\x8E\xCB\xF5\xFB", 15);
    return note.contains(char(versione));
}

// Case counts, so a lower-case 'c' is refused. A zero byte is refused too, since QByteArray leaves
// the literal's terminator out.
bool TipoNoto(char tipo)
{
    return QByteArray("CNFDLMIBYTO@+G0VWQP").contains(tipo);
}

} // namespace

DbfIntestazione ControllaDbf(const QString &percorso)
{
    const QString nome = QDir::toNativeSeparators(percorso);
    const auto danneggiato = [&nome](const QString &motivo) {
        return db::Error(QStringLiteral("Il file %1 non è un archivio dBase integro: %2.").arg(nome, motivo));
    };
    QFile file(percorso);
    if (!QFileInfo(percorso).isFile()) throw db::Error(QStringLiteral("Il file %1 non esiste.").arg(nome));
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(
            ConMotivo(QStringLiteral("Impossibile aprire il file %1").arg(nome), file.errorString()));
    const qint64 dimensione = file.size();
    const QByteArray fissa = file.read(kIntestazioneFissa);
    if (fissa.size() < kIntestazioneFissa)
        throw danneggiato(QStringLiteral("il file è più corto dell'intestazione"));
    if (!VersioneNota(quint8(fissa[0])))
        throw danneggiato(
            QStringLiteral("versione %1 sconosciuta").arg(quint8(fissa[0]), 2, 16, QLatin1Char('0')));

    DbfIntestazione h;
    h.record = Uint32(fissa, 4);
    h.lunghezzaIntestazione = Uint16(fissa, 8);
    h.lunghezzaRecord = Uint16(fissa, 10);
    // At least 65 bytes: 32 fixed, one descriptor of 32 and the terminator.
    if (h.lunghezzaIntestazione < kIntestazioneFissa + kDescrittore + 1)
        throw danneggiato(QStringLiteral("l'intestazione dichiara %1 byte, troppo pochi per un campo")
                              .arg(h.lunghezzaIntestazione));
    if (h.lunghezzaIntestazione > dimensione)
        throw danneggiato(QStringLiteral("l'intestazione dichiara %1 byte ma il file ne ha %2")
                              .arg(h.lunghezzaIntestazione)
                              .arg(dimensione));
    const QByteArray descrittori = file.read(h.lunghezzaIntestazione - kIntestazioneFissa);
    // The size check above has already found these bytes in the file, so a short read here is
    // reported as a read error and not as a damaged header.
    if (descrittori.size() != h.lunghezzaIntestazione - kIntestazioneFissa)
        throw db::Error(
            ConMotivo(QStringLiteral("Errore di lettura del file %1").arg(nome), file.errorString()));

    int somma = 1; // the deletion flag before the fields
    bool terminato = false;
    // The terminator is looked for only where a descriptor would start, and what follows it in the
    // header is ignored. An incomplete last descriptor ends the loop with terminato still false,
    // and the file is refused below.
    for (int at = 0; at < descrittori.size(); at += kDescrittore) {
        if (descrittori[at] == '\x0D') {
            terminato = true;
            break;
        }
        if (at + kDescrittore > descrittori.size()) break;
        DbfCampo campo;
        const QByteArray nomeCampo = descrittori.mid(at, 11);
        campo.nome =
            QString::fromLatin1(nomeCampo.left(nomeCampo.indexOf('\0') < 0 ? 11 : nomeCampo.indexOf('\0')))
                .trimmed()
                .toUpper();
        campo.tipo = descrittori[at + 11];
        campo.larghezza = quint8(descrittori[at + 16]);
        campo.decimali = quint8(descrittori[at + 17]);
        // Character fields wider than 255 keep the high byte of their width in the decimals.
        if (campo.tipo == 'C') {
            // A width byte of 44 and a decimals byte of 1 make 44 + 256 = 300.
            campo.larghezza += campo.decimali * 256;
            campo.decimali = 0;
        }
        const int numero = int(h.campi.size()) + 1;
        if (campo.nome.isEmpty()) throw danneggiato(QStringLiteral("il campo %1 non ha nome").arg(numero));
        if (!TipoNoto(campo.tipo))
            throw danneggiato(QStringLiteral("il campo %1 ha un tipo sconosciuto").arg(campo.nome));
        if (campo.larghezza <= 0)
            throw danneggiato(QStringLiteral("il campo %1 ha larghezza 0").arg(campo.nome));
        if (campo.tipo != 'C' && campo.decimali >= campo.larghezza && campo.decimali > 0)
            throw danneggiato(QStringLiteral("il campo %1 dichiara %2 decimali su %3 posizioni")
                                  .arg(campo.nome)
                                  .arg(campo.decimali)
                                  .arg(campo.larghezza));
        somma += campo.larghezza;
        h.campi << campo;
    }
    if (!terminato) throw danneggiato(QStringLiteral("la fine dei campi non è segnata nell'intestazione"));
    if (h.campi.isEmpty()) throw danneggiato(QStringLiteral("nessun campo dichiarato"));
    // Fields of 10 and 8 bytes need a record of 1 + 10 + 8 = 19. Field offsets summed from the
    // widths, as in DbfWriter::Open, rely on this equality.
    if (somma != h.lunghezzaRecord)
        throw danneggiato(QStringLiteral("i campi occupano %1 byte ma il record ne dichiara %2")
                              .arg(somma)
                              .arg(h.lunghezzaRecord));
    // 64-bit arithmetic: a header claiming four billion records must not wrap around.
    const qint64 dati = h.record * qint64(h.lunghezzaRecord);
    // With a header of 97 bytes and 10 records of 19, the file needs 287 bytes; one of 250 is
    // refused as holding (250 - 97) / 19 = 8 records. A longer file passes, as bytes may follow
    // the last record.
    if (h.lunghezzaIntestazione + dati > dimensione)
        throw danneggiato(
            QStringLiteral("l'intestazione dichiara %1 record di %2 byte ma il file ne contiene %3")
                .arg(h.record)
                .arg(h.lunghezzaRecord)
                .arg((dimensione - h.lunghezzaIntestazione) / h.lunghezzaRecord));
    // DbfReader and DbfWriter number the records with int.
    if (h.record > std::numeric_limits<int>::max())
        throw danneggiato(QStringLiteral("troppi record (%1)").arg(h.record));
    return h;
}

} // namespace io
