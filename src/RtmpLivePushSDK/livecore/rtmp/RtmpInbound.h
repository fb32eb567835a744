#pragma once
// What the ingest sends, read by the client instead of librtmp's own loop. librtmp allocates a message's whole
// declared length when its first chunk comes, on any of its 65600 chunk streams, and decodes commands recursively:
// both are looked at before librtmp grows or decodes anything.
#include <cstddef>
#include <cstdint>
#include <string>

typedef struct RTMP RTMP;

namespace livecore {

// Declared bytes of the messages begun and not yet ended, over all chunk streams.
constexpr uint32_t kMaxUnfinishedBytes = 64u << 20;
// Containers within containers in one command; what an ingest says nests two or three deep.
constexpr int kMaxAmfNesting = 64;

// Whether librtmp decodes these AMF0 values whole: as librtmp reads them they nest at most kMaxAmfNesting deep,
// hold no AMF3 (the connect asks for AMF0, and librtmp's AMF3 reader trusts the lengths it finds), and nothing in
// them makes its decoding fail, which loses what it had decoded. `why` gets the refusal.
bool amfDecodable(const uint8_t* data, size_t size, std::string* why = nullptr);

// Reads the ingest's messages and hands them to librtmp until the stream is published, in place of
// RTMP_ConnectStream. False when the link closed or timed out, or the ingest sent what the bounds above refuse
// (logged; the caller closes the link).
bool readUntilPublished(RTMP* r);

} // namespace livecore
