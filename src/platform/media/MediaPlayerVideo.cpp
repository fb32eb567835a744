#include "platform/media/MediaPlayerImpl.h"

#include <time.h>

#include "platform/media/MediaPlayerRgba.h"

namespace media {

namespace {

// Pixels per second one video decoder thread manages here. Single-threaded decoders measure it
// as they run (their thread's CPU time inside the decoder); until then a cautious figure.
std::atomic<double> gOneThreadPixelRate{60e6};
// Share of one thread a stream may take before it gets more threads: the rest is headroom for
// harder pictures and the other threads of the process.
constexpr double kThreadBudget = 0.6;

double threadCpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

} // namespace

// Decoder threads a stream needs: its pixel rate against what one thread decodes, capped by the
// machine. Every extra slice thread costs CPU of its own, so a stream one thread keeps up with
// gets one.
int MediaPlayer::videoThreadsFor(int width, int height, double framesPerSecond) {
    if (width <= 0 || height <= 0) return 1;
    if (!(framesPerSecond > 0 && framesPerSecond < 1000)) framesPerSecond = 30;
    double need = double(width) * height * framesPerSecond;
    int threads = static_cast<int>(std::ceil(need / (kThreadBudget * gOneThreadPixelRate.load())));
    int cap = std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    return std::clamp(threads, 1, cap);
}

void MediaPlayer::Impl::runVideo() {
    AVFrame* frame = av_frame_alloc();
    MediaPlayerRgbaConverter rgba;
    PlayerFrame back;
    bool sawKey = false, shownAny = false;
    AVRational tb = videoQueue.timeBase;
    double step = videoFrameStep;
    double nextPts = 0;

    auto present = [&](AVFrame* f) -> bool {
        ++videoFramesDecoded;
        int64_t ts = f->best_effort_timestamp;
        double pts = ts != AV_NOPTS_VALUE ? ts * av_q2d(tb) : nextPts;
        nextPts = pts + step;
        if (!shownAny) {
            firstVideoFrameSeconds = wallNow() - prepareWall;
            markPrepared();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            lastVideoPts = pts;
        }
        double late = waitForClock(pts, !shownAny);
        if (std::isnan(late)) return false;
        if (shownAny && late > 0.1) {
            ++videoFramesDropped;
            return true;
        }
        shownAny = true;
        if (options.convertToRGBA) {
            const int stride = MediaPlayerRgbaConverter::strideFor(f->width);
            back.rgba.resize(static_cast<size_t>(stride) * f->height);
            if (!rgba.convert(*f, back.rgba.data(), stride)) return true;
            back.stride = stride;
        }
        back.width = f->width;
        back.height = f->height;
        back.pts = pts;
        frames->publish(back);
        ++videoFramesShown;
        return true;
    };

    // A single-threaded decoder measures what one thread manages, for the next stream's choice.
    bool measuring = videoCodec->thread_count == 1;
    double decodeCpu = 0, decodedPixels = 0;
    int measuredFrames = 0;
    bool running = true;
    while (running) {
        AVPacket* packet = nullptr;
        if (!pop(videoQueue, !audioMaster, packet)) break;
        if (packet && !sawKey && !(packet->flags & AV_PKT_FLAG_KEY)) {
            av_packet_free(&packet);
            continue;
        }
        if (packet) sawKey = true;
        double cpu0 = measuring ? threadCpuNow() : 0;
        int ret = avcodec_send_packet(videoCodec, packet);
        bool end = packet == nullptr;
        av_packet_free(&packet);
        if (ret < 0 && ret != AVERROR(EAGAIN) && !end) continue;  // a damaged packet: skip it
        while (avcodec_receive_frame(videoCodec, frame) == 0) {
            if (measuring) {
                decodeCpu += threadCpuNow() - cpu0;
                decodedPixels += double(frame->width) * frame->height;
                if (++measuredFrames == 90) {
                    measuring = false;
                    if (decodeCpu > 0) gOneThreadPixelRate = decodedPixels / decodeCpu;
                }
            }
            bool ok = present(frame);
            av_frame_unref(frame);
            if (measuring) cpu0 = threadCpuNow();  // presenting is not decoding
            if (!ok) {
                running = false;
                break;
            }
        }
        if (end) break;
    }
    av_frame_free(&frame);
    if (!abort) streamDone(true);
}

} // namespace media
