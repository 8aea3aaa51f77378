#pragma once
// The dialog built-ins: messages, questions, text and number prompts (modal
// and asynchronous), the login form, show_error, the open and save file
// dialogs, and the message, menu, splash and show built-ins this platform
// accepts without effect. The highscore built-ins: Function_Highscore.h.
void Function_Dialog_Register();
