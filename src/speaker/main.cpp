// scrivel-speaker: the PC speaker's player, started by the editor at its first tone with a
// socket on its standard input (pc/speaker_relay.h, pc/speaker_player.h).

#include "pc/speaker/speaker_player.h"

int main()
{
    return RunSpeakerPlayer(0);
}
