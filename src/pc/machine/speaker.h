#pragma once
// The PC speaker, driven through timer channel 2.
// Rules for callers: SpeakerOn while a tone sounds changes its pitch.

// Tone on at hz (the timer divisor is 1193181 / hz); silent without a speaker.
void SpeakerOn(int hz);
void SpeakerOff();
