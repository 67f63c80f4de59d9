/*
 * Checks a login and moves one file over FTP with libcurl, keeping the contents in memory. Each
 * call gets its own handle from open, adds the options for its direction and runs
 * curl_easy_perform, which blocks until the transfer ends or times out. Meanwhile libcurl calls
 * collect or supply, which keep their progress in a Download or Upload on the caller's stack. The
 * libcurl error code is not passed on.
 */
#include "ipsetter/engine/ftp_transfer.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace vestra {

namespace {

constexpr long kConnectTimeoutS = 10;
// Covers the whole operation, connecting included, so a large file on a slow link fails when it
// runs out.
constexpr long kTransferTimeoutS = 30;

struct Upload
{
    // Not owned; the bytes must stay unchanged until the transfer ends.
    const QByteArray *data;
    qsizetype offset = 0;
};

struct Download
{
    QByteArray contents;
    qsizetype max_bytes;
    bool too_large = false;
};

size_t collect(char *bytes, size_t size, size_t count, void *target)
{
    auto *download = static_cast<Download *>(target);
    const auto n = static_cast<qsizetype>(size * count);
    // Comparing with the room left avoids a sum that could overflow. With a limit of 100 and 90
    // bytes held, a block of 10 fits and one of 11 ends the transfer.
    if (n > download->max_bytes - download->contents.size()) {
        download->too_large = true;
        return 0; // ends the transfer with an error
    }
    download->contents.append(bytes, n);
    return size * count;
}

size_t supply(char *buffer, size_t size, size_t count, void *source)
{
    auto *upload = static_cast<Upload *>(source);
    // Once all bytes are sent n is 0, which tells libcurl that the data has ended.
    const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size * count),
                                            upload->data->size() - upload->offset);
    std::memcpy(buffer, upload->data->constData() + upload->offset, static_cast<size_t>(n));
    upload->offset += n;
    return static_cast<size_t>(n);
}

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

Handle open(const QString &host, int port, const QString &password, const QString &path)
{
    static std::once_flag initialised;
    // The global set-up must come before the first handle, and call_once keeps two threads from
    // running it together.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Handle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return curl;
    const QByteArray url = QStringLiteral("ftp://%1:%2/%3").arg(host).arg(port).arg(path).toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(curl.get(), CURLOPT_USERNAME, "root");
    // libcurl copies string options, so this temporary and url may go away before the transfer
    // runs.
    curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, password.toUtf8().constData());
    curl_easy_setopt(curl.get(), CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTransferTimeoutS);
    // Keeps libcurl from using signals for timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    return curl;
}

} // namespace

bool ftp_check_login(const QString &host, int port, const QString &password)
{
    Handle curl = open(host, port, password, {});
    if (!curl)
        return false;
    // No file is transferred; the result tells whether connecting and logging in worked.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    return curl_easy_perform(curl.get()) == CURLE_OK;
}

FtpFetch ftp_fetch(const QString &host, int port, const QString &password, const QString &file_name,
                   qsizetype max_bytes)
{
    Handle curl = open(host, port, password, file_name);
    if (!curl)
        return {};
    Download download{{}, max_bytes};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &download);
    // A size the server announces is refused before any byte comes.
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
    const CURLcode result = curl_easy_perform(curl.get());
    // Tested before the general failure, because collect's stop also makes result an error.
    // libcurl refuses an announced size, and collect catches a server that announces none or sends
    // more.
    if (download.too_large || result == CURLE_FILESIZE_EXCEEDED)
        return {std::nullopt, true};
    if (result != CURLE_OK)
        return {};
    return {std::move(download.contents), false};
}

bool ftp_store(const QString &host, int port, const QString &password, const QString &file_name,
               const QByteArray &contents)
{
    Handle curl = open(host, port, password, file_name);
    if (!curl)
        return false;
    Upload upload{&contents};
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, &supply);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE,
                     static_cast<curl_off_t>(contents.size()));
    return curl_easy_perform(curl.get()) == CURLE_OK;
}

} // namespace vestra
