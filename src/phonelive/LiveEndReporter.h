#pragma once
// Tells the service that the signed-in streamer's phone live is over (updateOutdoorLive with screenType 0) until
// it confirms it. Only that update takes the room off the air: a lost one leaves the room listed as live, its
// lines pointing at an ingest nobody publishes to, and viewers in front of a stream that never plays.
//
// The end is owed from the moment a start update is sent: from then until an end sent after it is confirmed, the
// room is remembered in the home (owner-only, replaced atomically), so a client killed or crashed on the way sends
// it at that user's next launch. A start that no live follows (failed, timed out, answered after the set-up screen
// has gone, or on its way when the client ends) is taken back by an end; a refused one changed nothing at the
// service, so nothing is sent for it and the room owes what it owed before.
//
// An end that is not confirmed (no reply, an HTTP failure, a status other than 1) goes again after 1 s, then
// twice the pause before, at most 30 s, on a main-loop timer. An end is only ever sent for the user and room it
// was made for, while that user is signed in; another user's stays remembered for them. The streamer is told
// nothing either way.
//
// The end names only the room, so one that goes late would end whatever live the room has now. Only an end sent
// as this phone stops its own publisher with its link up goes at once; every other sending (a start taken back, an
// exit while the link was down or before the air, the pause after a failure, the next launch) waits for a
// LiveOnAirCheck of the room, and each such end carries whether this phone published in its live (remembered with
// it, from the moment its publisher is on the air; a start taken back keeps the flag of an end still owed before
// it). Not live: the end is done without being sent. Nobody on its line: it goes. Someone publishing, on a live this
// phone published: maybe its own last seconds still served, so it is looked at again after the same growing pauses
// as a failed end, until kLookingSeconds after this run took the end on (the exit, summary close, quit or taking
// back that made it; the launch, for one found then): later, its own seconds are long gone and the media is another
// phone's. On a live it never published: another phone's, so no more looks in this run. An end that stops being
// looked at stays remembered and is looked at once more at the next launch. No answer (the service or the line away,
// or what it says unreadable) tells nothing that could cost another live, so it is looked at again after the growing
// pauses for as long as the client runs.
//
// The live-state updates of a room reach the service one at a time: a start goes only once an end still on its way
// has its answer (or its request's failure), and no end goes while a start is on its way. An end given up on (its
// time-out, an HTTP error status, a client that went) may still reach the service later, and would end a live of
// its room started since: when a live's start went after such an end (or after a launch that found its room's end
// remembered, which the last run may have left on its way), the room's details are looked at while this phone is on
// the air, after the growing pauses until kLateEndSeconds after that end was sent (or that launch), and a look that
// finds the room off the air sends the start again.
#include "phonelive/LiveOnAirCheck.h"
#include "platform/base/RunLoop.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class LiveEndReporter {
public:
    static constexpr double kFirstPause = 1.0;
    static constexpr double kLongestPause = 30.0;
    // How long an end of a live this phone published is looked at again in a run while its room's line shows
    // someone publishing, from the moment the run took the end on.
    static constexpr double kLookingSeconds = 180.0;
    // How long after it was sent an end given up on may still reach the service.
    static constexpr double kLateEndSeconds = 180.0;

    // Lives as long as the process: an end keeps going after the screen that made it has gone.
    static LiveEndReporter& shared();
    // Library/QBOutLiveEnds.plist: an array of {uid, cid, published}; an entry without `published` counts as
    // published.
    static std::string path();

    // The signed-in user's live is over, its publisher stopped just now with its link up: remembered and sent now.
    // Without a user id and room the update goes once, as a plain request, and nothing is remembered.
    void liveEnded();
    // As liveEnded, for a live whose link was down at its end, whose publishing stopped a while before, or that
    // never went on the air (`published` false): the end waits for the room's check.
    void liveEndedEarlier(bool published);
    // The signed-in user's live is on the air from this phone: an end owed from now on is of a live it published.
    // If its start went after an end given up on, the room is looked at from now on until the live ends.
    void livePublishing();
    // The signed-in user's start update, of `screenType`, is to be sent: their room is remembered, and until the
    // answer no end of it is sent, so none can overtake the start. `send` sends it, with the number that names this
    // start to liveStartAnswered: now, or once an end still on its way has its answer, which could otherwise reach
    // the service after the start and end the new live. It is dropped if the client ends or another start is made
    // first.
    unsigned long long liveStarting(int screenType, std::function<void(unsigned long long start)> send);
    enum class StartAnswer {
        FollowedByLive,  // confirmed, and the set-up screen still up
        Refused,         // the service answered with a status other than 1: it changed nothing
        NoLive,          // confirmed with nobody to go live, or no answer (HTTP failure, timeout)
        NotSent,         // never sent (the set-up screen went while it waited): nothing changed
    };
    // The start's answer. True when a live follows: an earlier end is no longer sent, and the room stays
    // remembered until the live's own end. Refused: false, nothing sent, and an earlier end carries on. Otherwise,
    // or when the client began to end while the start was on its way, false, and the start is taken back by a
    // checked end (an earlier end still unconfirmed goes with it). False and nothing sent when a later start has
    // been sent since: that one decides.
    bool liveStartAnswered(unsigned long long start, StartAnswer answer);
    // The client ends: a start still on its way is taken back, without its answer, once the room is checked. It
    // may reach the service after that end, so the room stays remembered for the next launch, whose check finds
    // whether it is live.
    void clientEnding();
    // At launch: the remembered end of the signed-in user's room is sent. An end of it the last run sent may still be
    // on its way: a live started here soon after is looked at as after an end given up on.
    void sendRemembered();
    // Runs the main loop while an end of this session has a request or a check of its room under way, for
    // `seconds` of real time at most. True when none is left unconfirmed. An end that only waits for its next
    // sending, or whose check is still under way at the limit, is left to the next launch: the process is going,
    // and the end stays remembered.
    bool waitForConfirmation(double seconds);

    // An end of this session is waiting for its reply or for its next sending.
    bool unconfirmed() const { return current_.has_value(); }
    // Its next sending waits on the timer, this long after the last failure or the last check that did not let
    // it go.
    bool waiting() const;
    // Its next sending waits for the check of its room.
    const LiveOnAirCheck* checking() const { return check_.get(); }
    // A start waits for the answer of an end on its way before it is sent.
    bool startWaiting() const { return static_cast<bool>(startWaiting_); }
    // The room of this phone's live is looked at while on the air, for an end given up on that lands late.
    bool lookingOnTheAir() const { return onAir_.has_value(); }
    double pause() const { return pause_; }
    // The ends remembered in the home, as (uid, cid).
    using End = std::pair<std::string, std::string>;
    static std::vector<End> remembered();

    // Tests: as a new process would start, with nothing of this one's sending left; the home stays as it is.
    void reset();

private:
    LiveEndReporter() = default;
    static std::optional<End> signedIn();
    // `published` nullopt: a new entry says unpublished, and an entry there already stays as it is. `add` false:
    // only an entry there already changes.
    static void remember(const End& end, std::optional<bool> published, bool add = true);
    static void forget(const End& end);
    // An end for `end`, or a plain one when no user and room are known; `checked`: after the room's check.
    void endLive(const std::optional<End>& end, bool checked, bool published);
    // `again`: after the room's check.
    void start(const End& end, bool published, bool again);
    void send();
    // Sends again once the room is known not to be published by a live started since.
    void sendAgain();
    void checked(const End& end, LiveOnAirCheck::Answer answer);
    void replied(unsigned long long attempt, unsigned long long startsBefore, bool confirmed);
    // An end request has its answer, or failed: a start waiting for the last of them goes.
    void endAnswered(unsigned long long epoch);
    // The next sending, after a pause twice the last one.
    void later();
    void stop();
    // An end of `end`'s room sent at `sentAt` may still reach the service.
    void mayLandLate(const End& end, double sentAt);
    // The latest end of `end`'s room given up on, if sent within kLateEndSeconds.
    std::optional<double> lateEnd(const End& end);
    // Looks at the room of the live on the air, after a pause twice the last one.
    void lookLater();
    void lookOnTheAir();
    void lookedOnTheAir(std::optional<bool> live);
    void stopLooking();
    // The live on the air was taken off it: its start goes again.
    void startAgain();
    void startedAgain(bool confirmed, bool mayLand);

    std::optional<End> current_;
    bool published_ = false;  // this phone published in the live current_ ends
    double takenOn_ = 0;      // when this run took current_ on, on the main loop's clock
    std::shared_ptr<base::Timer> timer_;
    std::shared_ptr<LiveOnAirCheck> check_;
    double pause_ = 0;
    unsigned long long attempt_ = 0;  // the sending whose reply counts
    unsigned long long starts_ = 0;   // the latest start update
    unsigned long long startsSent_ = 0;  // start updates sent
    std::optional<End> startEnd_;     // the room that start was for
    bool held_ = false;               // the latest start is on its way
    bool unanswered_ = false;         // the latest start was taken back before its answer came
    bool owedBefore_ = false;         // the room owed an end apart from the latest start
    bool foundPublished_ = false;     // that end was of a live this phone published
    bool owed_ = false;               // a sending came due while held
    int endsOnTheirWay_ = 0;          // end requests sent and not answered yet
    unsigned long long epoch_ = 0;    // answers of requests sent before reset() count for nothing
    std::function<void()> startWaiting_;  // the latest start, sent once no end is on its way
    int startType_ = 0;               // the screen type of the latest start

    std::map<End, double> unansweredEnds_;  // by room, when the latest end given up on was sent
    std::optional<double> lateEndBefore_;   // the latest start went after such an end, sent then
    std::optional<End> onAir_;              // the live on the air whose room is looked at
    double looksUntil_ = 0;                 // past this, on the main loop's clock, a look is the last
    std::shared_ptr<base::Timer> lookTimer_;
    double lookPause_ = 0;
    unsigned long long looks_ = 0;          // the look whose answer counts
    bool restarting_ = false;               // the start sent again is on its way
};

// Registers the launch sending of remembered ends (AppHook::LaunchLiveEnds), and the taking back of a start still
// on its way when the client ends.
void registerLiveEndReporter();
