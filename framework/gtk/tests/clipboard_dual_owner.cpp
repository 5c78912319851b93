// A clipboard owner for the tests: takes the CLIPBOARD selection with the image of a PNG file and
// a text at once, says "ready" and serves them until it is ended.
//   clipboard_dual_owner IMAGE.png TEXT-FILE
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

enum Target : guint { kImage = 1, kText = 2 };

struct Contents {
  GdkPixbuf* image = nullptr;
  std::string text;
};

void serve(GtkClipboard*, GtkSelectionData* selection, guint target, gpointer data) {
  const auto* contents = static_cast<const Contents*>(data);
  if (target == kImage) {
    gtk_selection_data_set_pixbuf(selection, contents->image);
  } else {
    gtk_selection_data_set_text(selection, contents->text.data(),
                                static_cast<gint>(contents->text.size()));
  }
}

// Losing the clipboard ends the program.
void lost(GtkClipboard*, gpointer) {
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 3)
    return 2;
  Contents contents;
  GError* error = nullptr;
  contents.image = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!contents.image) {
    std::fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  std::ifstream text(argv[2], std::ios::binary);
  contents.text.assign(std::istreambuf_iterator<char>(text), {});

  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_image_targets(targets, kImage, TRUE);
  gtk_target_list_add_text_targets(targets, kText);
  int count = 0;
  GtkTargetEntry* table = gtk_target_table_new_from_list(targets, &count);
  if (!gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), table, count, serve,
                                   lost, &contents)) {
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  gtk_main();
  return 0;
}
