// The service check behind `quibra fetch`: signs in to the configured service (QUIBRA_API_BASE) with
// a sandbox account, fetches the user's record and one room's details through the endpoint operations,
// and prints the parsed models.
//   quibra fetch [--user NAME] [--password PASSWORD] [--room CID]
#include "main/FetchJob.h"

#include "platform/base/AppFolders.h"
#include "platform/base/RunLoop.h"
#include "platform/media/MediaPlayer.h"
#include "platform/base/UserDefaults.h"
#include "room/QBModelLive.h"
#include "service/HttpConstant.h"
#include "service/HttpEncryptHelper.h"
#include "service/QBHttpManager.h"
#include "service/QBModelUser.h"
#include "service/UserManager.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

using base::Value;

// Values used when a flag is not given; each flag replaces one of them, and a flag given twice
// keeps its last value.
struct Options {
    std::string user = "zeririro";
    std::string password = "123456";
    std::string room = "3001";
};

// argv[0] is the job's own name, so the scan starts at 1. Every word must be a known flag followed
// by its value: the length check runs before the flag is looked at, so `fetch --room` (argc 2, i
// 1, i+1 = 2) fails, and so does any unknown word.
bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        if (a == "--user") o.user = argv[++i];
        else if (a == "--password") o.password = argv[++i];
        else if (a == "--room") o.room = argv[++i];
        else return false;
    }
    return true;
}

// One request at a time: waits on the main loop for its reply.
bool await(const std::function<void(QBHttpCallback)>& start, Value& reply, std::string& problem) {
    // The caller's reply is overwritten on each call. problem is only ever appended to, never
    // cleared, so it must be empty on entry; the caller returns at the first failed await, which
    // keeps that true.
    bool done = false;
    // Failure is judged in order: a transport error, then a reply that is not an object, then a
    // status other than 1, whose message becomes the problem.
    start([&](const Value& r, const std::optional<QBNetError>& e) {
        done = true;
        reply = r;
        if (e) problem = e->localizedDescription();
        else if (!r.is_object()) problem = "no reply";
        else if (base::intValue(base::member(r, "status")) != 1) problem = base::describe(base::member(r, "message"));
    });
    // When the loop gives up after 20 s and the callback has not run, the problem names the
    // service address.
    if (!base::RunLoop::main().runUntil([&] { return done; }, 20)) problem = "no answer from " + HttpConstant::baseURL();
    return problem.empty();
}

} // namespace

// Writes to the process's own streams; the four-argument form lets a caller capture both.
int runFetchJob(int argc, char** argv) { return runFetchJob(argc, argv, stdout, stderr); }

int runFetchJob(int argc, char** argv, std::FILE* out, std::FILE* err) {
    // The field name is left-aligned and padded to 15 columns, so the values line up.
    auto field = [out](const char* name, const std::string& value) {
        std::fprintf(out, "  %-15s %s\n", name, value.c_str());
    };
    Options opt;
    // Exit codes: 2 for a usage error, 1 for any failed step, 0 when all steps succeed.
    if (!parseArgs(argc, argv, opt)) {
        std::fprintf(err, "usage: quibra fetch [--user NAME] [--password PASSWORD] [--room CID]\n");
        return 2;
    }
    std::fprintf(out, "service: %s\n", HttpConstant::baseURL().c_str());

    Value reply;
    std::string problem;
    // The login sends the password's digest, as the login screen does.
    const std::string digest = HttpEncryptHelper::createMD5(opt.password);
    if (!await([&](QBHttpCallback cb) { QBHttpManager::getUserLoginWithUsername(opt.user, digest, cb); }, reply,
               problem)) {
        std::fprintf(err, "login failed: %s\n", problem.c_str());
        return 1;
    }
    // The stored user id feeds the next request, so this store must succeed before the user record
    // is asked for.
    if (!UserManager::storeLoginReply(reply)) {
        std::fprintf(err, "login failed: the reply holds no user id\n");
        return 1;
    }

    if (!await([&](QBHttpCallback cb) { QBHttpManager::getUserInfoWithUid(UserManager::getUid(), cb); }, reply,
               problem)) {
        std::fprintf(err, "user record failed: %s\n", problem.c_str());
        return 1;
    }
    if (!UserManager::storeUserInfoReply(reply)) {
        std::fprintf(err, "user record failed: the reply holds no user record with a user id\n");
        return 1;
    }
    // A home that keeps nothing (read-only, full, not a folder) would leave the next launch signed out.
    if (!base::UserDefaults::standard().writePendingChanges()) {
        const std::string settings = base::UserDefaults::filePath();
        // An empty result selects the plain message; otherwise the message names both the reported
        // problem and the given settings path.
        const std::string leftAlone = base::AppFolders::leftAlone(settings);
        if (leftAlone.empty())
            std::fprintf(err, "the sign-in could not be kept: %s cannot be written\n", settings.c_str());
        else
            std::fprintf(err, "the sign-in could not be kept: %s; the settings %s are not kept there\n",
                         leftAlone.c_str(), base::AppFolders::givenPath(settings).c_str());
        return 1;
    }
    // reply still holds the user record reply that was just stored, so the model and the stored
    // values come from the same answer.
    auto user = QBModelUser::parseJsonWithDictionary(reply);
    std::fprintf(out, "user:\n");
    field("uid", user->uid);
    field("username", user->username);
    field("avatar", user->avatar);
    field("room", user->cid);
    field("mobile", user->mobile);
    // The two money values are read back from UserManager, not from the parsed model.
    field("money_one", UserManager::getMoney_one());
    field("money_two", UserManager::getMoney_two());
    field("ye", std::to_string(user->ye));
    field("poor", std::to_string(user->poor));
    field("stream_url", media::MediaPlayer::maskedURL(user->stream_url));

    // The room comes from --room, not from the signed-in user's own room.
    if (!await([&](QBHttpCallback cb) { QBHttpManager::getChannelDetailWithCid(opt.room, cb); }, reply, problem)) {
        std::fprintf(err, "room details failed: %s\n", problem.c_str());
        return 1;
    }
    QBModelLive room;
    // Beyond await's status check, nothing is validated: missing fields print as whatever the
    // model leaves in them.
    room.parseJsonWithDictionary(reply);
    std::fprintf(out, "room:\n");
    field("cid", room.cid);
    field("channel", room.channel);
    field("streamer", room.username + " (uid " + room.channel_uid + ")");
    field("game", room.gname);
    field("viewers", room.views);
    field("live", room.is_live);
    field("subscribed", room.is_desrc);
    field("CDN lines", room.cdn_count);
    field("stream", room.streamUrl);
    field("treasure box", std::to_string(room.next_key) + " in " + std::to_string(room.next_times) + " s");
    // Anything the steps above changed reaches the disk before the process ends.
    base::UserDefaults::standard().writePendingChanges();
    return 0;
}
