// The eight graphics scenes, in the order the driver runs them. Each takes no
// arguments and returns when its own timeline is done.
#pragma once

void OpeningScene();
void CreditsScene();
void ObjectScene();
void TunnelScene();
void RippleScene();
void FlagScene();
void RotozoomScene();
void FinalScene();
