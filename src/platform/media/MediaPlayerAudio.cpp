/*
 * Decodes audio packets from audioQueue and converts them to 16-bit stereo at the sink rate. It
 * then feeds the sample counts into a null sink whose consumption drives the playback clock.
 * Writes are paced so the sink holds only a fraction of a second ahead. At end of stream it waits
 * for the sink to run dry, then reports the stream done. An abort at any point exits without that
 * report.
 */
#include "platform/media/MediaPlayerImpl.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace media {

void MediaPlayer::Impl::runAudio() {
    AVFrame* frame = av_frame_alloc();
    SwrContext* swr = nullptr;
    std::vector<uint8_t> pcm;
    double nextPts = NAN;
    AVRational tb = audioQueue.timeBase;
    int rate = static_cast<int>(sinkRate);
    bool aborted = false;

    auto sink = [&](AVFrame* f) -> bool {
        ++audioFramesDecoded;
        // The resampler is built from the first frame's layout, format and rate. If it cannot be
        // built, the frame's own sample count is used unconverted.
        if (!swr) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, rate, &f->ch_layout,
                                    static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
                swr_init(swr) < 0) {
                swr_free(&swr);
            }
        }
        int samples = f->nb_samples;
        if (swr) {
            int capacity = swr_get_out_samples(swr, f->nb_samples);
            // Four bytes are reserved per output sample, which is two channels of 16 bits.
            pcm.resize(static_cast<size_t>(std::max(capacity, 0)) * 4);
            uint8_t* out[1] = {pcm.data()};
            int n = swr_convert(swr, out, capacity, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
            if (n >= 0) samples = n;
        }
        // A frame without a timestamp continues from the previous end. For example, 1024 samples
        // at 48000 Hz move nextPts on by about 0.0213 s.
        double pts = f->pts != AV_NOPTS_VALUE ? f->pts * av_q2d(tb) : nextPts;
        if (std::isnan(pts)) pts = 0;
        nextPts = pts + static_cast<double>(samples) / rate;
        // With no video stream, the first audio frame is what marks the player prepared.
        if (videoIndex < 0) markPrepared();

        // The null sink holds at most `capacity` ahead of what it has consumed. Once full it waits
        // until it is down to `refill` and then takes a few frames in one go: a wake-up per audio
        // frame costs more than decoding it.
        const double capacity = 0.15, refill = 0.08;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (abort) return false;
            double now = wallNow();
            if (audioMaster) maybeResume();
            clockUpdate(now);
            double buffered = (sinkWritten - sinkConsumed) / sinkRate;
            if (!threadPrepared || (sinkHasData && buffered > capacity)) {
                // For example, 0.16 s buffered with the clock running waits min(0.08, 0.1) = 0.08
                // s. Before preparation, or while the clock is stopped, it polls every 20 ms.
                double wait = threadPrepared && clockRunning() ? std::min(buffered - refill, 0.1) : 0.02;
                cv.wait_for(lock, std::chrono::duration<double>(std::max(wait, 0.001)));
                continue;
            }
            break;
        }
        const bool ranDry = sinkHasData && sinkConsumed >= sinkWritten;
        if (ranDry) clockMarkWall = wallNow();  // restart after underrun
        // A picture may be waiting for the clock to start or to move again.
        const bool clockStarts = !sinkHasData || ranDry;
        sinkWritten += samples;
        sinkPtsEnd = nextPts;
        sinkHasData = true;
        if (clockStarts) cv.notify_all();
        return true;
    };

    while (!aborted) {
        AVPacket* packet = nullptr;
        // A false return from pop means an abort. A null packet means end of stream, and sending
        // it puts the decoder into draining.
        if (!pop(audioQueue, audioMaster, packet)) {
            aborted = true;
            break;
        }
        bool end = packet == nullptr;
        int ret = avcodec_send_packet(audioCodec, packet);
        av_packet_free(&packet);
        // A packet that fails for any reason other than EAGAIN is skipped. After EAGAIN, frames
        // are still received so the decoder can take input again.
        if (ret < 0 && ret != AVERROR(EAGAIN) && !end) continue;
        while (avcodec_receive_frame(audioCodec, frame) == 0) {
            bool ok = sink(frame);
            av_frame_unref(frame);
            if (!ok) {
                aborted = true;
                break;
            }
        }
        if (end) break;
    }
    // Let the sink play out what it holds.
    if (!aborted) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!abort) {
            clockUpdate(wallNow());
            if (!sinkHasData || sinkConsumed >= sinkWritten || !threadPrepared) break;
            cv.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    av_frame_free(&frame);
    swr_free(&swr);
    // streamDone runs only on a natural end, because a shutdown sets abort and reports the finish
    // itself.
    if (!abort) streamDone(false);
}

} // namespace media
