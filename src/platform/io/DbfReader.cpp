#include "platform/io/DbfReader.h"

#include "platform/core/NumeroEsterno.h"
#include "platform/db/Error.h"
#include "platform/io/DbfHeader.h"
#include "platform/io/ValoreNonValido.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <shapefil.h>

#include <optional>

namespace io {

namespace {

// The encoding named by a dBase language driver ("LDID/n") or a .cpg text; Windows-1252 when
// the file names none or one Qt cannot decode.
QByteArray EncodingOf(const QString &codePage)
{
    const QString page = codePage.trimmed().toUpper();
    if (page.startsWith(QLatin1String("LDID/"))) {
        switch (page.mid(5).toInt()) {
        case 1:
            return "IBM437";
        case 2:
            return "IBM850";
        case 0x57:
        case 0x58:
        case 0x59:
        case 3:
            return "windows-1252";
        case 0x64:
            return "IBM852";
        case 0xC8:
            return "windows-1250";
        default:
            return "windows-1252";
        }
    }
    if (page.contains(QLatin1String("UTF")) && page.contains(QLatin1Char('8'))) return "UTF-8";
    bool number = false;
    const int value = page.toInt(&number);
    if (number) {
        if (value >= 1250 && value <= 1258) return "windows-" + QByteArray::number(value);
        if (value == 437 || value == 850 || value == 852) return "IBM" + QByteArray::number(value);
    }
    if (page.startsWith(QLatin1String("ISO"))) return page.toLatin1();
    return "windows-1252";
}

} // namespace

struct DbfReader::Handle {
    DBFHandle dbf = nullptr;
    QByteArray encoding;
    ~Handle()
    {
        if (dbf != nullptr) DBFClose(dbf);
    }
};

DbfReader::DbfReader(const QString &path) : m_handle(std::make_unique<Handle>()), m_path(path)
{
    // shapelib trusts the header: a record count or a record length the file does not hold
    // would have it read past the end (or walk four billion records of nothing).
    const DbfIntestazione intestazione = ControllaDbf(path);
    m_handle->dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (m_handle->dbf == nullptr || DBFGetFieldCount(m_handle->dbf) <= 0)
        throw db::Error(QStringLiteral("Il file %1 non è un archivio dBase leggibile.")
                            .arg(QDir::toNativeSeparators(path)));
    const char *codePage = DBFGetCodePage(m_handle->dbf);
    m_codePage = codePage != nullptr ? QString::fromLatin1(codePage) : QString();
    m_handle->encoding = EncodingOf(m_codePage);
    if (!QStringDecoder(m_handle->encoding.constData()).isValid()) m_handle->encoding = "windows-1252";
    const int fields = DBFGetFieldCount(m_handle->dbf);
    int offset = 1; // the deletion flag
    for (int i = 0; i < fields; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        DBFGetFieldInfo(m_handle->dbf, i, name, &width, nullptr);
        m_names << QString::fromLatin1(name).trimmed().toUpper();
        m_types << DBFGetNativeFieldType(m_handle->dbf, i);
        m_offsets << offset;
        m_widths << width;
        offset += width;
    }
    m_count = DBFGetRecordCount(m_handle->dbf);
    if (m_count != intestazione.record || fields != intestazione.campi.size())
        throw db::Error(QStringLiteral("Il file %1 non è un archivio dBase leggibile.")
                            .arg(QDir::toNativeSeparators(path)));
}

DbfReader::~DbfReader() = default;

bool DbfReader::HasField(const QString &name) const
{
    return m_names.contains(name.toUpper());
}

bool DbfReader::Next()
{
    while (++m_row < m_count) {
        if (!DBFIsRecordDeleted(m_handle->dbf, m_row)) return true;
    }
    return false;
}

QByteArray DbfReader::Bytes(int field) const
{
    const char *tuple = DBFReadTuple(m_handle->dbf, m_row);
    if (tuple == nullptr) return {};
    QByteArray bytes(tuple + m_offsets.at(field), m_widths.at(field));
    // Writers pad with blanks or with NUL bytes; a NUL before the last character is no padding.
    // Read as the end of the text, it would make "P1", NUL, "ZZ" the code P1, and "1", NUL, "2" the
    // number 1.
    while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\0'))
        bytes.chop(1);
    if (bytes.contains('\0')) throw db::Error(ValoreNonValido(m_names.at(field), m_row + 1, m_path));
    return bytes;
}

QString DbfReader::Raw(const QString &name) const
{
    const int field = m_names.indexOf(name.toUpper());
    if (field < 0 || m_row < 0 || m_row >= m_count) return {};
    QStringDecoder decoder(m_handle->encoding.constData());
    return QString(decoder(Bytes(field).trimmed()));
}

QString DbfReader::Untrimmed(const QString &name) const
{
    const int field = m_names.indexOf(name.toUpper());
    if (field < 0 || m_row < 0 || m_row >= m_count) return {};
    QStringDecoder decoder(m_handle->encoding.constData());
    return QString(decoder(Bytes(field)));
}

QVariant DbfReader::Value(const QString &name) const
{
    const int field = m_names.indexOf(name.toUpper());
    if (field < 0 || m_row < 0 || m_row >= m_count) return {};
    const QByteArray bytes = Bytes(field).trimmed();
    if (bytes.isEmpty() || DBFIsAttributeNULL(m_handle->dbf, m_row, field)) return {};
    switch (m_types.at(field)) {
    case 'N':
    case 'F': {
        // Read strictly, as every number from outside: an exponent, a point with no digit on one
        // side, "nan" or "inf" are no dBase number, and reading them otherwise would store 1e3
        // pieces for "1e3".
        const std::optional<double> value =
            LeggiDecimale(QString::fromLatin1(bytes), SeparatoreDecimale::Punto);
        return value ? QVariant(*value) : QVariant();
    }
    case 'D': {
        const QDate date = QDate::fromString(QString::fromLatin1(bytes), QStringLiteral("yyyyMMdd"));
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case 'L':
        return QVariant(QByteArray("TtYy").contains(bytes.at(0)));
    default: {
        QStringDecoder decoder(m_handle->encoding.constData());
        return QVariant(QString(decoder(bytes)));
    }
    }
}

} // namespace io
