// scrivel-speaker: the PC speaker's player, started by the editor at its first tone (see
// pc/speaker_relay.h). On standard input it holds a socket; it opens the sound card, answers one
// byte (1: tones will sound, 0: no card here) and then plays the pitches it is sent, four bytes
// each (a frequency in Hz; 0 is silence), until the editor closes its end or ends.

#include "pc/audio_speaker.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/socket.h>

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    bool opened = SquareWaveSpeaker.Open();
    uint8_t answer = opened ? 1 : 0;
    if (send(0, &answer, 1, MSG_NOSIGNAL) != 1 || !opened) {
        SquareWaveSpeaker.Close();
        return 1;
    }
    for (;;) {
        int32_t hz = 0;
        ssize_t n = recv(0, &hz, sizeof hz, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof hz))
            break;
        if (hz > 0)
            (void)SquareWaveSpeaker.ToneOn(hz);
        else
            SquareWaveSpeaker.ToneOff();
    }
    SquareWaveSpeaker.ToneOff();
    SquareWaveSpeaker.Close();
    return 0;
}
