#include "platform/media/MediaPlayerImpl.h"

#include "platform/base/Log.h"
#include "platform/base/RtmpAddress.h"

#include <cerrno>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/opt.h>
}

namespace media {

namespace {

// What a stream may be opened over, protocols nested under it included (a playlist's segments, a redirect): the
// network streams a room names and the transports they run on. Standard input, files and devices are not among
// them unless the caller asks for local files.
constexpr const char* kNetworkProtocols = "rtmp,rtmps,http,https,tcp,tls,httpproxy";
// The formats a room's line comes in, whatever its address says, a playlist's segments included. Any other reader
// FFmpeg would pick for the bytes stays shut: the DASH and IMF readers parse with libxml2 on this thread, and the
// DASH one ends with libxml2's global clean-up, which pulls the XML library from under the property-list reads of
// the main thread.
constexpr const char* kStreamFormats = "flv,live_flv,hls,mpegts";

std::mutex lookupHookMutex;
std::function<void()> lookupHook;

std::function<void()> currentLookupHook() {
    std::lock_guard<std::mutex> lock(lookupHookMutex);
    return lookupHook;
}

// A connect that ran out of time or found no way to its host: the line never answered.
bool connectNeverCompleted(int error) {
    for (int e : {ETIMEDOUT, EHOSTUNREACH, ENETUNREACH, EHOSTDOWN, ENETDOWN, EADDRNOTAVAIL})
        if (error == AVERROR(e)) return true;
    return false;
}

} // namespace

void MediaPlayer::setLookupHookForTesting(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(lookupHookMutex);
    lookupHook = std::move(hook);
}

int MediaPlayer::Impl::interruptCallback(void* opaque) {
    auto* self = static_cast<Impl*>(opaque);
    self->linkTried = true;
    if (self->abort) return 1;
    // FFmpeg asks between its reads, within the opening too: media that turned up there is told before the
    // opening, which waits for the parameters of every stream, is over.
    if (!self->lineCarriesMedia && self->mediaInInput()) self->lineReached(MediaLineState::CarriesMedia);
    double deadline = self->ioDeadline.load();
    return deadline > 0 && wallNow() > deadline ? 1 : 0;
}

int MediaPlayer::Impl::ioOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                              AVDictionary** options) {
    auto* self = static_cast<Impl*>(s->opaque);
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->abort) return AVERROR_EXIT;
        self->opening = true;
    }
    // FFmpeg looks the host up inside its open, with a call no interrupt breaks.
    if (auto hook = currentLookupHook()) hook();
    int ret = self->defaultIoOpen(s, pb, url, flags, options);
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->opening = false;
    }
    // A player stopped meanwhile hears nothing more.
    if (ret >= 0 && !self->abort) self->lineReached(MediaLineState::Answered);
    return ret;
}

void MediaPlayer::Impl::lineReached(MediaLineState state) {
    auto& reached = state == MediaLineState::Answered ? lineAnswered : lineCarriesMedia;
    if (reached.exchange(true)) return;
    postMain([state](Impl& s) {
        if (s.lineState >= state) return;
        s.lineState = state;
        s.notify(MediaPlayerLineStateDidChangeNotification);
    });
}

bool MediaPlayer::Impl::mediaInInput() const {
    if (!format) return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVMediaType type = format->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO) return true;
    }
    return false;
}

void MediaPlayer::Impl::fail(const std::string& why, bool unanswered) {
    base::log("MediaPlayer: " + why);
    // A line turned away before its open (a scheme not played, not an address) was never put to its host.
    unanswered = unanswered || !openBegun;
    {
        std::lock_guard<std::mutex> lock(mutex);
        demuxDone = true;
        demuxFailed = true;
        failure = why;
        videoDone = audioDone = true;
        finishPosted = true;
    }
    postMain([why, unanswered](Impl& s) {
        s.lineUnanswered = unanswered;
        s.finishOnMain(MediaFinishReasonPlaybackError, why);
    });
}

AVCodecContext* MediaPlayer::Impl::openDecoder(AVStream* stream, bool video) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    ctx->pkt_timebase = stream->time_base;
    if (video) {
        int threads = options.videoThreads;
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (threads <= 0)
            threads = MediaPlayer::videoThreadsFor(ctx->width, ctx->height,
                                                   rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0);
        ctx->thread_count = threads;
        // A stream whose size is learnt only from its pictures is held to what a phone decodes too.
        ctx->max_pixels = int64_t(kMaxPictureLongSide) * kMaxPictureShortSide;
        // Frame threads hold back one picture per thread: a live start would wait for them.
        ctx->thread_type = FF_THREAD_SLICE;
    } else {
        ctx->thread_count = 1;
    }
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

void MediaPlayer::Impl::startVideo(int index) {
    AVStream* stream = format->streams[index];
    videoIndex = index;
    videoQueue.timeBase = stream->time_base;
    AVRational rate = stream->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0) videoFrameStep = 1.0 / av_q2d(rate);
    videoDone = false;
    videoThread = std::thread([this] { runVideo(); });
}

void MediaPlayer::Impl::announceVideo() {
    postMain([w = videoCodec->width, h = videoCodec->height](Impl& s) {
        s.width = w;
        s.height = h;
        s.videoPresent = true;
        s.notify(MediaPlayerVideoDecoderOpenNotification);
    });
}

bool MediaPlayer::Impl::queuesFull() {
    if (videoQueue.bytes + audioQueue.bytes > 16u * 1024 * 1024) return true;
    bool any = false;
    for (PacketQueue* q : {&videoQueue, &audioQueue}) {
        bool present = (q == &videoQueue) ? videoIndex >= 0 : audioIndex >= 0;
        if (!present) continue;
        any = true;
        if (q->seconds() < options.maxBufferSeconds) return false;
    }
    return any;
}

void MediaPlayer::Impl::runDemux() {
    const std::string allowed = std::string(kNetworkProtocols) + (options.allowLocalFiles ? ",file" : "");
    // Refused before anything is opened, with a reason a log reader understands; FFmpeg's own whitelist below
    // holds the nested protocols to the same list.
    const char* protocol = avio_find_protocol_name(url.c_str());
    if (!protocol || !av_match_list(protocol, allowed.c_str(), ','))
        return fail("cannot open " + MediaPlayer::maskedURL(url) + ": " +
                    (protocol ? std::string(protocol) : std::string("an unknown protocol")) +
                    " is not a network stream");
    // An RTMP line is opened only as an address: text after it would be options to an RTMP library. The line,
    // held without the whitespace at its ends, is then the address's own text.
    std::string notAddress;
    if (std::string_view(protocol).starts_with("rtmp") && !base::readRtmpAddress(url, &notAddress))
        return fail("cannot open " + MediaPlayer::maskedURL(url) + ": not an address (" + notAddress + ")");
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", allowed.c_str(), 0);
    av_dict_set(&opts, "format_whitelist", kStreamFormats, 0);
    if (options.readTimeout > 0)
        av_dict_set_int(&opts, "rw_timeout", static_cast<int64_t>(options.readTimeout * 1e6), 0);
    // Probing for a frame rate waits for 20 frames of a live source; timestamps carry the timing.
    av_dict_set(&opts, "fpsprobesize", "0", 0);
    format = avformat_alloc_context();
    if (!format) return fail("out of memory");
    format->interrupt_callback = {&Impl::interruptCallback, this};
    format->opaque = this;
    defaultIoOpen = format->io_open;
    format->io_open = &Impl::ioOpen;
    setIoDeadline(options.openTimeout);
    openBegun = true;
    int ret = avformat_open_input(&format, url.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (ret < 0) {
        format = nullptr;  // freed by avformat_open_input on failure
        if (abort) return;
        // No answer: the connect timed out (FFmpeg bounds it even when the player does not) or found no way, the
        // open's own bound ran out, or the open never reached a socket (a name not found). A refused connect is
        // an answer, and so is anything the line said (the ingest's refusal, an HTTP status).
        const bool unanswered = !lineAnswered && ret != AVERROR(ECONNREFUSED) &&
                                (connectNeverCompleted(ret) || ret == AVERROR_EXIT || !linkTried);
        return fail("cannot open " + MediaPlayer::maskedURL(url) + ": " + avError(ret), unanswered);
    }
    ret = avformat_find_stream_info(format, nullptr);
    if (abort) return;
    if (ret < 0) return fail("cannot read stream info: " + avError(ret));
    ioDeadline = 0;
    if (mediaInInput()) lineReached(MediaLineState::CarriesMedia);

    int vIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int aIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (vIndex >= 0) {
        // A size not known yet (0) is left to the decoder.
        const AVCodecParameters* par = format->streams[vIndex]->codecpar;
        if (par->width > 0 && par->height > 0 && !MediaPlayer::pictureSizeSupported(par->width, par->height))
            return fail("picture size " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                        " is past what this device decodes (" + std::to_string(kMaxPictureLongSide) + "x" +
                        std::to_string(kMaxPictureShortSide) + ")");
    }
    if (vIndex >= 0) {
        videoCodec = openDecoder(format->streams[vIndex], true);
        if (!videoCodec) vIndex = -1;
    }
    if (aIndex >= 0) {
        audioCodec = openDecoder(format->streams[aIndex], false);
        if (!audioCodec) aIndex = -1;
    }
    if (vIndex < 0 && aIndex < 0) return fail("no decodable stream in " + MediaPlayer::maskedURL(url));

    {
        std::lock_guard<std::mutex> lock(mutex);
        audioIndex = aIndex;
        audioMaster = aIndex >= 0;
        if (aIndex >= 0) {
            sinkRate = audioCodec->sample_rate > 0 ? audioCodec->sample_rate : 48000;
            audioQueue.timeBase = format->streams[aIndex]->time_base;
            audioDone = false;
        }
        if (abort) return;
        if (vIndex >= 0) startVideo(vIndex);
        if (aIndex >= 0) audioThread = std::thread([this] { runAudio(); });
    }
    postMain([aIndex](Impl& s) { s.audioPresent = aIndex >= 0; });
    if (vIndex >= 0) announceVideo();

    const unsigned streamsAtOpen = format->nb_streams;
    bool failed = false, lastPacketTruncated = false, lateVideoTried = false;
    std::string why;
    while (!abort) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            spaceCv.wait(lock, [&] { return abort || !queuesFull(); });
            if (abort) break;
        }
        AVPacket* packet = av_packet_alloc();
        setIoDeadline(options.readTimeout);
        ret = av_read_frame(format, packet);
        ioDeadline = 0;
        if (ret < 0) {
            av_packet_free(&packet);
            if (abort) break;
            bool live = !format->pb || !(format->pb->seekable & AVIO_SEEKABLE_NORMAL);
            if (ret == AVERROR_EOF && lastPacketTruncated) {
                // The source went away in the middle of a packet: lost, not ended.
                failed = true;
                why = "stream cut off mid-packet";
            } else if (ret == AVERROR_EOF && live) {
                // A live source has no end of its own: its input stopping means the stream was lost
                // (a server that dies closes the connection just as one that finishes does).
                failed = true;
                why = "live stream ended";
            } else if (ret != AVERROR_EOF) {
                failed = true;
                why = ret == AVERROR_EXIT ? "no data for " + std::to_string(options.readTimeout) + " s"
                                          : avError(ret);
            }
            break;
        }
        lastPacketTruncated = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
        // A live source may start its pictures well after its sound (an ingest forwards video from the next
        // key frame on): the stream appears only after opening, and is taken up then.
        if (videoIndex < 0 && !lateVideoTried && unsigned(packet->stream_index) >= streamsAtOpen &&
            format->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            lateVideoTried = true;
            if ((videoCodec = openDecoder(format->streams[packet->stream_index], true))) {
                std::unique_lock<std::mutex> lock(mutex);
                if (abort) {
                    av_packet_free(&packet);
                    break;
                }
                startVideo(packet->stream_index);
                lock.unlock();
                announceVideo();
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (packet->stream_index == videoIndex) {
            ++videoPacketsRead;
            videoQueue.bytes += packet->size;
            videoQueue.packets.push_back(packet);
        } else if (packet->stream_index == audioIndex) {
            ++audioPacketsRead;
            audioQueue.bytes += packet->size;
            audioQueue.packets.push_back(packet);
        } else {
            av_packet_free(&packet);
            continue;
        }
        (packet->stream_index == videoIndex ? videoQueue : audioQueue).ready.notify_one();
    }
    if (abort) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        demuxDone = true;
        demuxFailed = failed;
        failure = why;
        // No more data can come: playback stalls on what is buffered, then finishes with an error.
        // Posted before the end is queued, so it always precedes the finish.
        if (failed && threadPrepared && !stallReported) {
            stallReported = true;
            postMain([](Impl& s) { s.setLoadState(MediaLoadStateStalled); });
        }
        videoQueue.packets.push_back(nullptr);
        audioQueue.packets.push_back(nullptr);
        videoQueue.ready.notify_all();
        audioQueue.ready.notify_all();
        cv.notify_all();
    }
    if (failed) base::log("MediaPlayer: input lost: " + why);
}

bool MediaPlayer::Impl::pop(PacketQueue& queue, bool master, AVPacket*& packet) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (abort) return false;
        if (master) maybeResume();
        if (!queue.packets.empty()) {
            packet = queue.packets.front();
            queue.packets.pop_front();
            if (packet) queue.bytes -= packet->size;
            spaceCv.notify_one();
            return true;
        }
        if (master && !stalled && !demuxDone && threadPrepared && playRequested && !paused && underrun(wallNow())) {
            stalled = true;
            if (!stallReported) {
                stallReported = true;
                postMain([](Impl& s) { s.setLoadState(MediaLoadStateStalled); });
            }
            continue;
        }
        queue.ready.wait_for(lock, std::chrono::milliseconds(20));
    }
}

} // namespace media
