/*
 * Writes, lists and extracts flat zip archives through libzip. ScriviZip builds the archive beside
 * its destination and renames it at the end. EstraiZip checks all names, unpacks everything into a
 * temporary subfolder and only then moves the files out, so control reaches the destination files
 * last. Writing and listing throw on failure, while extraction reports it in its result. The
 * libzip handles sit in smart pointers that close them on early exits.
 */
#include "platform/io/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace io {

namespace {

#ifdef ZIP_LENGTH_TO_END
// The length that makes zip_source_file read up to the end of the file; libzip headers without the
// macro take 0 for it.
constexpr zip_int64_t kFinoAllaFine = ZIP_LENGTH_TO_END;
#else
constexpr zip_int64_t kFinoAllaFine = 0;
#endif

// A failed zip_open leaves no archive to ask, only a code. The text is copied before
// zip_error_fini releases the error that holds it.
QString TestoErrore(int codice)
{
    zip_error_t errore;
    zip_error_init_with_code(&errore, codice);
    const QString testo = QString::fromLocal8Bit(zip_error_strerror(&errore));
    zip_error_fini(&errore);
    return testo;
}

// The message belongs to the archive, so it must be read while the handle is still open.
QString TestoErrore(zip_t *archivio)
{
    return QString::fromLocal8Bit(zip_strerror(archivio));
}

std::runtime_error ErroreScrittura(const QString &archivio, const QString &motivo)
{
    return std::runtime_error(
        QStringLiteral("Impossibile creare l'archivio %1: %2").arg(archivio, motivo).toStdString());
}

// Closes an archive and drops its pending changes, so a throw while members are being added writes
// nothing.
struct ChiudiSenzaScrivere {
    void operator()(zip_t *archivio) const { zip_discard(archivio); }
};
using ArchivioAperto = std::unique_ptr<zip_t, ChiudiSenzaScrivere>;

struct ChiudiVoce {
    void operator()(zip_file_t *voce) const { zip_fclose(voce); }
};

// The bytes as stored: a name not flagged UTF-8 is read as code page 437, which shows control
// bytes as printable signs, so the check looks at what a file system would be given.
bool ByteSicuri(const char *nome)
{
    if (!nome || !*nome) return false;
    for (const char *c = nome; *c; ++c) {
        // Unsigned, because where char is signed a byte such as 0xE8 would be negative and fail
        // the test against 0x20.
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7f || byte == '/' || byte == '\\' || byte == ':') return false;
    }
    return true;
}

} // namespace

void ScriviZip(const QString &archivio, const QStringList &file)
{
    if (file.isEmpty()) throw ErroreScrittura(archivio, QStringLiteral("nessun file da archiviare"));
    const QFileInfo destinazione(archivio);
    const QString temporaneo = destinazione.absolutePath() + QStringLiteral("/.") + destinazione.fileName() +
                               QStringLiteral(".part");
    // A leftover of an interrupted run would make ZIP_EXCL refuse to create the archive.
    QFile::remove(temporaneo);
    int codice = 0;
    ArchivioAperto zip(zip_open(QFile::encodeName(temporaneo).constData(), ZIP_CREATE | ZIP_EXCL, &codice));
    if (!zip) throw ErroreScrittura(archivio, TestoErrore(codice));
    for (const QString &percorso : file) {
        // Only the last part of the path is kept. With the overwrite flag below, a/X.TXT followed
        // by b/X.TXT leaves one member X.TXT, holding the content of the second.
        const QString nome = QFileInfo(percorso).fileName();
        zip_source_t *sorgente =
            zip_source_file(zip.get(), QFile::encodeName(percorso).constData(), 0, kFinoAllaFine);
        if (!sorgente)
            throw ErroreScrittura(archivio, percorso + QStringLiteral(": ") + TestoErrore(zip.get()));
        const zip_int64_t indice =
            zip_file_add(zip.get(), nome.toUtf8().constData(), sorgente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (indice < 0) {
            // libzip takes over the source only when the add succeeds; after a failure it is still
            // ours to free.
            zip_source_free(sorgente);
            throw ErroreScrittura(archivio, nome + QStringLiteral(": ") + TestoErrore(zip.get()));
        }
        if (zip_set_file_compression(zip.get(), zip_uint64_t(indice), ZIP_CM_DEFLATE, 9) != 0)
            throw ErroreScrittura(archivio, nome + QStringLiteral(": ") + TestoErrore(zip.get()));
    }
    // The members are compressed and written here. On failure the handle stays valid, so its
    // message can be read and the smart pointer still discards it.
    if (zip_close(zip.get()) != 0) {
        const QString motivo = TestoErrore(zip.get());
        QFile::remove(temporaneo);
        throw ErroreScrittura(archivio, motivo);
    }
    // A successful zip_close has already freed the handle; releasing it keeps the deleter from
    // freeing it twice.
    zip.release();
    // QFile::rename does not overwrite, so the earlier archive has to go first.
    QFile::remove(archivio);
    if (!QFile::rename(temporaneo, archivio)) {
        QFile::remove(temporaneo);
        throw ErroreScrittura(archivio, QStringLiteral("impossibile rinominare %1").arg(temporaneo));
    }
}

// Judges the decoded name, where ByteSicuri judges the stored bytes; extraction requires both. The
// category test adds the control characters from U+0080 to U+009F to those tested by number.
bool NomeVoceSicuro(const QString &nome)
{
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String("..")) return false;
    for (const QChar c : nome) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) return false;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) return false;
    }
    return true;
}

// Names are listed as decoded, without the checks of extraction, so the list may hold names that
// EstraiZip refuses.
QStringList VociZip(const QString &archivio)
{
    int codice = 0;
    ArchivioAperto zip(
        zip_open(QFile::encodeName(archivio).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codice));
    if (!zip)
        throw std::runtime_error(
            QStringLiteral("Archivio %1 non leggibile: %2").arg(archivio, TestoErrore(codice)).toStdString());
    QStringList nomi;
    const zip_int64_t quante = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < quante; ++i)
        nomi << QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    return nomi;
}

EsitoEstrazione EstraiZip(const QString &archivio, const QString &cartella)
{
    EsitoEstrazione esito;
    // Fills in the refusal and returns a copy of it. Used only before the first move, when no file
    // has reached the folder.
    auto rifiuta = [&esito](const QString &voce, const QString &motivo) {
        esito.riuscita = false;
        esito.voce = voce;
        esito.motivo = motivo;
        esito.estratti.clear();
        return esito;
    };
    const QString nomeArchivio = QFileInfo(archivio).fileName();

    int codice = 0;
    ArchivioAperto zip(
        zip_open(QFile::encodeName(archivio).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codice));
    if (!zip) return rifiuta(nomeArchivio, TestoErrore(codice));

    const zip_int64_t quante = zip_get_num_entries(zip.get(), 0);
    QStringList nomi;
    for (zip_int64_t i = 0; i < quante; ++i) {
        const char *grezzo = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        const QString nome = QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (!ByteSicuri(grezzo) || !NomeVoceSicuro(nome))
            return rifiuta(nome, QStringLiteral("nome non ammesso"));
        nomi << nome;
    }

    // Lies inside the destination so that the final moves stay in one file system. It is deleted
    // with whatever it still holds on every return.
    QTemporaryDir appoggio(QDir(cartella).filePath(QStringLiteral(".estrazione-XXXXXX")));
    if (!appoggio.isValid()) return rifiuta(nomeArchivio, appoggio.errorString());
    QByteArray blocco(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < quante; ++i) {
        const QString &nome = nomi[int(i)];
        // Declared after `zip`, hence closed before the archive it reads from.
        std::unique_ptr<zip_file_t, ChiudiVoce> voce(zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
        if (!voce) return rifiuta(nome, TestoErrore(zip.get()));
        QFile uscita(appoggio.filePath(nome));
        // The subfolder starts empty, so NewOnly fails when two entries would make the same file,
        // and the archive is refused.
        if (!uscita.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return rifiuta(nome, uscita.errorString());
        for (;;) {
            // The CRC is compared when the last byte has been read: a mismatch fails that read.
            const zip_int64_t letti = zip_fread(voce.get(), blocco.data(), zip_uint64_t(blocco.size()));
            if (letti < 0)
                return rifiuta(nome,
                               QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(voce.get()))));
            if (letti == 0) break;
            if (uscita.write(blocco.constData(), letti) != letti) return rifiuta(nome, uscita.errorString());
        }
        // Brings out a late write error, such as a full disk, before any file is moved.
        if (!uscita.flush()) return rifiuta(nome, uscita.errorString());
    }

    // A pass of its own ahead of the moves, so a clash with a folder is found while the
    // destination is still untouched.
    for (const QString &nome : std::as_const(nomi)) {
        const QString finale = QDir(cartella).filePath(nome);
        if (QFileInfo(finale).isDir())
            return rifiuta(nome, QStringLiteral("esiste una cartella con questo nome"));
    }
    for (const QString &nome : std::as_const(nomi)) {
        const QString finale = QDir(cartella).filePath(nome);
        // As in ScriviZip, the rename needs the name to be free.
        QFile::remove(finale);
        if (!QFile::rename(appoggio.filePath(nome), finale)) {
            // `rifiuta` is not used here because files already moved stay in place: if the third
            // of five fails, `estratti` still names the first two.
            esito.voce = nome;
            esito.motivo = QStringLiteral("impossibile spostare il file estratto");
            return esito;
        }
        esito.estratti << nome;
    }
    esito.riuscita = true;
    return esito;
}

} // namespace io
