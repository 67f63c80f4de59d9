#include "media/playback/picture_scaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace vestra {

QSize fit_size(QSize picture, QSize box)
{
    if (picture.isEmpty())
        return {};
    if (box.isEmpty())
        return picture;
    const QSize fitted = picture.scaled(box, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

PictureScaler::~PictureScaler()
{
    sws_freeContext(context_);
}

QImage PictureScaler::scale(const AVFrame &frame, QSize box)
{
    const QSize target = fit_size(QSize(frame.width, frame.height), box);
    if (target.isEmpty())
        return {};
    // JPEG pictures come in the full-range "j" formats, which the scaler wants
    // named as their plain twins with the range given apart.
    AVPixelFormat format = AVPixelFormat(frame.format);
    bool full_range = frame.color_range == AVCOL_RANGE_JPEG;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        format = AV_PIX_FMT_YUV420P;
        full_range = true;
        break;
    case AV_PIX_FMT_YUVJ422P:
        format = AV_PIX_FMT_YUV422P;
        full_range = true;
        break;
    case AV_PIX_FMT_YUVJ444P:
        format = AV_PIX_FMT_YUV444P;
        full_range = true;
        break;
    default:
        break;
    }
    const Setup setup{frame.width, frame.height, format, target, full_range};
    context_ = sws_getCachedContext(context_, frame.width, frame.height, format, target.width(),
                                    target.height(), AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR, nullptr,
                                    nullptr, nullptr);
    if (!context_)
        return {};
    // Setting the range rebuilds the conversion tables: only when something changed.
    if (!(setup == setup_)) {
        const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(context_, coefficients, full_range ? 1 : 0, coefficients, 1, 0,
                                 1 << 16, 1 << 16);
        setup_ = setup;
    }
    QImage image(target, QImage::Format_RGB32);
    uint8_t *planes[] = {image.bits()};
    const int strides[] = {int(image.bytesPerLine())};
    sws_scale(context_, frame.data, frame.linesize, 0, frame.height, planes, strides);
    return image;
}

} // namespace vestra
