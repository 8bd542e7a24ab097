/*
 * Writes a prepared report to a file and reads it back. Both directions move the same fields in
 * the same order and with the same integer widths, so a change to one side needs the matching
 * change on the other. Styles and images come before the pages because drawing operations refer to
 * them by index, and the reader checks each index against the tables it has already loaded.
 * Content that fails a check ends in an Error, so a half-read report is never returned.
 */
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace rep {

// File layout (QDataStream, Qt 6.4 encoding, big-endian): magic, format version, title, styles,
// images as PNG, pages with their operations. A newer version is refused rather than misread.
namespace {

constexpr quint32 Magic = 0x56324B52; // "V2KR"
constexpr quint16 Version = 1;
constexpr quint32 MaxCount = 50'000'000;

[[noreturn]] void Damaged(const QString &path)
{
    throw Error(QStringLiteral("Il file %1 è danneggiato o non è un report salvato.").arg(path));
}

// Stream errors stick, so this check also catches a failed read of the fields before the count,
// such as the title or a page's margins.
quint32 ReadCount(QDataStream &in, const QString &path)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > MaxCount) Damaged(path);
    return count;
}

} // namespace

void SaveReport(const PreparedReport &report, const QString &path)
{
    // QSaveFile writes to a temporary file; an existing file at the path stays as it was until
    // commit() replaces it, also when an exception leaves this function.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, file.errorString()));
    QDataStream out(&file);
    // Fixes the encoding of strings and numbers whatever Qt the program is built with; LoadReport
    // must set the same value.
    out.setVersion(QDataStream::Qt_6_4);
    out << Magic << Version << report.title;
    out << quint32(report.styles.size());
    for (const DrawStyle &s : report.styles)
        out << s.family << s.size << s.fontFlags << quint32(s.color) << s.penWidth << s.penStyle
            << quint32(s.brush);
    out << quint32(report.images.size());
    for (const QImage &image : report.images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The byte array carries its own length, so the reader can take each PNG whole before
        // decoding it.
        out << png;
    }
    out << quint32(report.pages.size());
    for (const PreparedPage &page : report.pages) {
        out << page.width << page.height << page.marginLeft << page.marginTop << page.marginRight
            << page.marginBottom << qint32(page.number) << quint32(page.ops.size());
        for (const DrawOp &op : page.ops)
            out << quint8(op.kind) << op.align << op.flags << op.style << op.x << op.y << op.w << op.h
                << op.text;
    }
    if (out.status() != QDataStream::Ok || !file.commit())
        throw Error(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, file.errorString()));
}

PreparedReport LoadReport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Impossibile aprire il file %1: %2").arg(path, file.errorString()));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != Magic) Damaged(path);
    if (version > Version)
        throw Error(QStringLiteral("Il file %1 è stato salvato da una versione più recente del programma.")
                        .arg(path));

    PreparedReport report;
    in >> report.title;
    const quint32 styleCount = ReadCount(in, path);
    for (quint32 i = 0; i < styleCount; ++i) {
        DrawStyle s;
        quint32 colour = 0, brush = 0;
        in >> s.family >> s.size >> s.fontFlags >> colour >> s.penWidth >> s.penStyle >> brush;
        s.color = colour;
        s.brush = brush;
        // Operations name a style by its position, so interning must give back exactly i. A style
        // that lands on another index would shift the ones after it, and the file is refused.
        if (in.status() != QDataStream::Ok || report.InternStyle(s) != int(i)) Damaged(path);
    }
    const quint32 imageCount = ReadCount(in, path);
    for (quint32 i = 0; i < imageCount; ++i) {
        QByteArray png;
        in >> png;
        QImage image;
        if (in.status() != QDataStream::Ok || !image.loadFromData(png, "PNG")) Damaged(path);
        report.images.push_back(image);
    }
    const quint32 pageCount = ReadCount(in, path);
    for (quint32 p = 0; p < pageCount; ++p) {
        PreparedPage page;
        qint32 number = 0;
        in >> page.width >> page.height >> page.marginLeft >> page.marginTop >> page.marginRight >>
            page.marginBottom >> number;
        page.number = number;
        const quint32 opCount = ReadCount(in, path);
        // The count comes from the file and may be as high as MaxCount. Reserving at most 100,000
        // entries keeps a wrong count from claiming a huge block before the reads fail; longer
        // pages simply grow.
        page.ops.reserve(std::min<quint32>(opCount, 100'000));
        for (quint32 i = 0; i < opCount; ++i) {
            DrawOp op;
            quint8 kind = 0;
            in >> kind >> op.align >> op.flags >> op.style >> op.x >> op.y >> op.w >> op.h >> op.text;
            op.kind = OpKind(kind);
            // For an image operation `style` is an index into the images, otherwise into the
            // styles. With 3 images loaded, an image operation may carry 0 to 2. BarcodeData is
            // exempt from the check.
            const size_t limit = op.kind == OpKind::Image ? report.images.size() : report.styles.size();
            const bool needsStyle = op.kind != OpKind::BarcodeData;
            if (in.status() != QDataStream::Ok || kind > quint8(OpKind::BarcodeData) ||
                (needsStyle && (op.style < 0 || size_t(op.style) >= limit)))
                Damaged(path);
            page.ops.push_back(std::move(op));
        }
        report.pages.push_back(std::move(page));
    }
    return report;
}

} // namespace rep
