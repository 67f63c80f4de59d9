/*
 * Sends microphone sound as one long HTTP request. Starting opens the microphone and then the
 * connection; each block of sound passes through send() and becomes one chunk of the body, and
 * stopping ends the body with the empty chunk.
 */
#include "media/live/talk_sender.h"

#include "media/live/http_answer.h"

#include "media/live/mulaw.h"

namespace vestra {

TalkSender::TalkSender(std::unique_ptr<AudioInput> input, QObject *parent)
    : QObject(parent)
    , input_(std::move(input))
{}

TalkSender::~TalkSender()
{
    stop();
}

bool TalkSender::start(const Target &target)
{
    stop();
    // The microphone comes first, so its failure leaves no connection behind. Sound delivered
    // before running_ is set is dropped by send().
    if (!input_->start([this](const QByteArray &pcm) { send(pcm); })) {
        error_ = input_->error();
        return false;
    }
    error_.clear();
    running_ = true;
    // An earlier talk may still be closing its connection, and connectToHost needs an unconnected
    // socket.
    socket_.abort();
    socket_.connectToHost(target.host, target.port);
    // Written now, sent once connected: the body runs until talk stops.
    socket_.write("POST /cgi-bin/talk.cgi?channel=" + QByteArray::number(target.channel)
                  + " HTTP/1.1\r\nHost: " + target.host.toUtf8()
                  + "\r\nContent-Type: audio/basic\r\nTransfer-Encoding: chunked\r\n"
                  + basic_authorization(target.user, target.password) + "\r\n");
    return true;
}

void TalkSender::stop()
{
    if (!running_)
        return;
    running_ = false;
    input_->stop();
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        socket_.write("0\r\n\r\n");
        socket_.flush();
    }
    socket_.disconnectFromHost();
}

void TalkSender::send(const QByteArray &pcm)
{
    if (!running_ || pcm.isEmpty())
        return;
    const QByteArray samples = encode_mulaw(pcm);
    // A server that went away loses the sound; talk goes on until stopped.
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        return;
    // The chunk size is hexadecimal: 320 bytes of PCM become 160 samples, announced as "a0".
    socket_.write(QByteArray::number(samples.size(), 16) + "\r\n" + samples + "\r\n");
    sent_samples_ += samples.size();
}

} // namespace vestra
