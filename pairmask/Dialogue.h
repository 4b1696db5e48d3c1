#pragma once

namespace pairmask {

// Runs the whole dialogue: asks for a sentence, writes it back masked, waits.
void RunDialogue();

}  // namespace pairmask
