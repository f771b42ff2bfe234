/*
 * Reports an error on stderr and, when GTK can open a display, also in a modal dialog that blocks
 * until OK is pressed.
 */
#include <gtk/gtk.h>

#include <iostream>

#include "platform/message_box.h"

namespace kv::platform {

void showErrorMessage(const std::string& caption, const std::string& text) {
  std::cerr << caption << ": " << text << std::endl;
  if (!gtk_init_check(nullptr, nullptr)) return;  // no display: stderr is all there is
  // The "%s" format keeps percent signs in the text from being read as format directives.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace kv::platform
