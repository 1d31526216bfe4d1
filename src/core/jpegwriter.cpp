#include "jpegwriter.h"

#include "core/dib.h"
#include "platform/notifier.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace vexa::core {

namespace {

struct JpegErrorManager
{
    jpeg_error_mgr library; // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ShowJpegMessage(const char *text)
{
    vexa::platform::Notifier::Post(QString::fromLocal8Bit(text), QStringLiteral("JPEG Error"),
                                   vexa::platform::NoticeKind::Error);
}

extern "C" void OnJpegError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<JpegErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    ShowJpegMessage(manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings the library chooses to show.
extern "C" void OnJpegMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    ShowJpegMessage(text);
}

// The libjpeg part, C style: the error handler leaves through longjmp, so nothing between the
// setjmp and the library calls may need a destructor. 1 when compressed, 0 after a library error
// (its text in errors->message).
int CompressRows(FILE *file, JSAMPARRAY rows, JDIMENSION width, JDIMENSION height, int quality,
                 JpegErrorManager *errors)
{
    jpeg_compress_struct compressor;
    compressor.err = jpeg_std_error(&errors->library);
    errors->library.error_exit = OnJpegError;
    errors->library.output_message = OnJpegMessage;
    errors->message[0] = '\0';
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(&compressor);
        return 0;
    }
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, file);
    compressor.image_width = width;
    compressor.image_height = height;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    jpeg_write_scanlines(&compressor, rows, height);
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    return 1;
}

} // namespace

int WriteJpegFile(const QByteArray &dib, int quality, const QString &fileName, QString &error)
{
    DibHeader header;
    if (quality < 0 || quality > 100 || dib.isEmpty() || fileName.isEmpty()
        || !ReadDibHeader(dib, header) || header.width <= 0 || header.height <= 0) {
        error = QStringLiteral("Invalid input data");
        return 0;
    }
    error.clear();
    // The pixels are converted before any file exists, so a DIB that cannot be read leaves
    // nothing behind.
    const qint64 rowLength = qint64(header.width) * 3;
    if (rowLength > INT_MAX) {
        error = QStringLiteral("Invalid input data");
        return 0;
    }
    std::vector<unsigned char> pixels(size_t(rowLength) * size_t(header.height));
    std::vector<unsigned char *> rows(size_t(header.height));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = pixels.data() + i * size_t(rowLength);
    if (!DibToRgbRows(dib, int(rowLength), rows.data(), error))
        return 0;

    FILE *file = std::fopen(QFile::encodeName(fileName).constData(), "wb");
    if (!file) {
        error = QStringLiteral("Cannot open ") + fileName;
        return 0;
    }
    JpegErrorManager errors;
    const int compressed = CompressRows(file, rows.data(), JDIMENSION(header.width),
                                        JDIMENSION(header.height), quality, &errors);
    const bool closed = std::fclose(file) == 0;
    if (!compressed)
        error = QString::fromLocal8Bit(errors.message);
    else if (!closed)
        error = QStringLiteral("Cannot write ") + fileName;
    return error.isEmpty() ? 1 : 0;
}

} // namespace vexa::core
