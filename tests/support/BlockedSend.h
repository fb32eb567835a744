#pragma once
// Blocks the send of a connected output whose ingest reads nothing: a key frame of 12 MB, more than the socket
// buffers on both sides hold, leaves its write unfinished for as long as the link lasts.
#include "RtmpLivePushSDK/livecore/rtmp/LibRtmpSessionMgr.h"
#include "platform/base/RunLoop.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// True once the send loop is in that frame's write.
inline bool blockTheSend(livecore::LibRtmpSessionMgr& output) {
    livecore::RtmpPacketMetadata md;
    md.setData<livecore::kRtmpMetadataMsgTypeId>(uint8_t(9));
    const uint8_t config[] = {0x17, 0, 0, 0, 0, 1, 0x42, 0, 0x1e};
    output.pushBuffer(config, sizeof config, md);
    std::vector<uint8_t> frame(12 << 20, 0);
    frame[0] = 0x17;
    frame[1] = 1;
    output.pushBuffer(frame.data(), frame.size(), md);
    return base::RunLoop::main().runUntil([&] { return output.bodyBeingSent() == frame.size(); }, 20);
}

} // namespace testsupport
