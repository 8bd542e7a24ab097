#include "platform/io/DbfReader.h"

#include "platform/db/Error.h"
#include "platform/io/DbfHeader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <shapefil.h>

#include <cmath>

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

DbfReader::DbfReader(const QString &path) : m_handle(std::make_unique<Handle>())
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
    for (int i = 0; i < fields; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(m_handle->dbf, i, name, nullptr, nullptr);
        m_names << QString::fromLatin1(name).trimmed().toUpper();
        m_types << DBFGetNativeFieldType(m_handle->dbf, i);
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

QString DbfReader::Raw(const QString &name) const
{
    const int field = m_names.indexOf(name.toUpper());
    if (field < 0 || m_row < 0 || m_row >= m_count) return {};
    const char *raw = DBFReadStringAttribute(m_handle->dbf, m_row, field);
    if (raw == nullptr) return {};
    QStringDecoder decoder(m_handle->encoding.constData());
    return QString(decoder(QByteArray(raw).trimmed()));
}

QString DbfReader::Untrimmed(const QString &name) const
{
    const int field = m_names.indexOf(name.toUpper());
    if (field < 0 || m_row < 0 || m_row >= m_count) return {};
    const char *tuple = DBFReadTuple(m_handle->dbf, m_row);
    if (tuple == nullptr) return {};
    int offset = 1; // the deletion flag
    int width = 0;
    for (int i = 0; i <= field; ++i) {
        int decimals = 0;
        offset += width;
        DBFGetFieldInfo(m_handle->dbf, i, nullptr, &width, &decimals);
    }
    QByteArray bytes(tuple + offset, width);
    while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\0'))
        bytes.chop(1);
    QStringDecoder decoder(m_handle->encoding.constData());
    return QString(decoder(bytes));
}

QVariant DbfReader::Value(const QString &name) const
{
    const int field = m_names.indexOf(name.toUpper());
    if (field < 0 || m_row < 0 || m_row >= m_count) return {};
    if (DBFIsAttributeNULL(m_handle->dbf, m_row, field)) return {};
    const char *raw = DBFReadStringAttribute(m_handle->dbf, m_row, field);
    if (raw == nullptr) return {};
    const QByteArray bytes = QByteArray(raw).trimmed();
    if (bytes.isEmpty()) return {};
    switch (m_types.at(field)) {
    case 'N':
    case 'F': {
        bool ok = false;
        const double value = bytes.toDouble(&ok);
        // "nan" and "inf" read as numbers, but no dBase writer stores them: they are as unreadable
        // as any other text in a number field.
        return ok && std::isfinite(value) ? QVariant(value) : QVariant();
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
