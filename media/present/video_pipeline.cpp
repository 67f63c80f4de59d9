/*
 * Keeps one decoder for the current codec tag and hands its latest frame to a scaler on request;
 * with no decoder there is no frame, and the picture methods report that.
 */
#include "media/present/video_pipeline.h"

#include "media/decode/video_decoder.h"

namespace vestra {

VideoPipeline::VideoPipeline() = default;
VideoPipeline::~VideoPipeline() = default;

int VideoPipeline::decode(const PacketHeader &header, QByteArrayView payload)
{
    // decoder_ is tested apart from the tag, since an empty tag would equal the one close()
    // leaves.
    if (!decoder_ || header.codec != tag_) {
        decoder_ = std::make_unique<VideoDecoder>(header.codec);
        tag_ = header.codec;
    }
    return decoder_->decode(header, payload);
}

void VideoPipeline::restart()
{
    if (decoder_)
        decoder_->reset();
}

void VideoPipeline::close()
{
    decoder_.reset();
    tag_.clear();
}

const AVFrame *VideoPipeline::frame() const
{
    return decoder_ ? decoder_->frame() : nullptr;
}

bool VideoPipeline::present(QSize box, QImage &picture)
{
    const AVFrame *latest = frame();
    return latest && view_scaler_.scale_into(*latest, box, picture);
}

QImage VideoPipeline::snapshot()
{
    const AVFrame *latest = frame();
    return latest ? own_size_scaler_.scale(*latest, QSize()) : QImage();
}

} // namespace vestra
