#include "pc/speaker/speaker_player.h"

#include "pc/speaker/audio_speaker.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/socket.h>

int RunSpeakerPlayer(int fd)
{
    std::signal(SIGPIPE, SIG_IGN);
    bool opened = SquareWaveSpeaker.Open();
    uint8_t answer = opened ? 1 : 0;
    if (send(fd, &answer, 1, MSG_NOSIGNAL) != 1 || !opened) {
        SquareWaveSpeaker.Close();
        return 1;
    }
    for (;;) {
        int32_t hz = 0;
        ssize_t n = recv(fd, &hz, sizeof hz, 0);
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
