/* A pointer on the compositor's side of a Wayland session, for the end-to-end
 * tests: one virtual pointer that stays on the seat for as long as the
 * program runs, steered by commands read from stdin, one a line:
 *   move DX DY              relative motion, in pixels of the compositor
 *   glide COUNT DX DY MS    COUNT such moves, MS milliseconds apart
 *   abs X Y WIDTH HEIGHT    absolute motion to (X, Y) of a WIDTH x HEIGHT space
 *   press|release|click left|right|middle
 *   wait MS                 pauses
 *   sync TOKEN              waits until the compositor has handled everything
 *                           sent so far, then prints "done TOKEN" on stdout
 * Every motion and button ends its frame at once. A line it cannot read ends
 * the program with status 2; the end of stdin ends it with status 0. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

/* Linux's input event codes of the three buttons (linux/input-event-codes.h). */
enum { kButtonLeft = 0x110, kButtonRight = 0x111, kButtonMiddle = 0x112 };

struct globals {
  struct wl_seat* seat;
  struct zwlr_virtual_pointer_manager_v1* manager;
};

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
  struct globals* found = data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !found->seat) {
    found->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    found->manager =
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  }
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistryListener = {on_global, on_global_remove};

static uint32_t now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

static void pause_ms(long ms) {
  struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

static int button_code(const char* name) {
  if (strcmp(name, "left") == 0) return kButtonLeft;
  if (strcmp(name, "right") == 0) return kButtonRight;
  if (strcmp(name, "middle") == 0) return kButtonMiddle;
  return 0;
}

/* Sends what was asked and makes sure it leaves the process. */
static int flush(struct wl_display* display) {
  return wl_display_flush(display) < 0 ? -1 : 0;
}

static int move_by(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer, double dx,
                   double dy) {
  zwlr_virtual_pointer_v1_motion(pointer, now_ms(), wl_fixed_from_double(dx),
                                 wl_fixed_from_double(dy));
  zwlr_virtual_pointer_v1_frame(pointer);
  return flush(display);
}

static int set_button(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer, int code,
                      int pressed) {
  zwlr_virtual_pointer_v1_button(
      pointer, now_ms(), (uint32_t)code,
      pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer);
  return flush(display);
}

/* Runs one command line; returns 0, or -1 for a line it cannot read, -2 for a
 * connection that failed. */
static int run_line(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer,
                    const char* line) {
  char verb[16] = "", word[64] = "";
  double dx = 0, dy = 0;
  long count = 0, ms = 0, x = 0, y = 0, width = 0, height = 0;
  if (sscanf(line, "%15s", verb) != 1) return 0; /* a blank line */
  int sent = 0;
  if (strcmp(verb, "move") == 0) {
    if (sscanf(line, "%*s %lf %lf", &dx, &dy) != 2) return -1;
    sent = move_by(display, pointer, dx, dy);
  } else if (strcmp(verb, "glide") == 0) {
    if (sscanf(line, "%*s %ld %lf %lf %ld", &count, &dx, &dy, &ms) != 4 || count < 0 || ms < 0) {
      return -1;
    }
    for (long k = 0; k < count && sent == 0; ++k) {
      if (k > 0) pause_ms(ms);
      sent = move_by(display, pointer, dx, dy);
    }
  } else if (strcmp(verb, "abs") == 0) {
    if (sscanf(line, "%*s %ld %ld %ld %ld", &x, &y, &width, &height) != 4 || x < 0 || y < 0 ||
        width <= 0 || height <= 0) {
      return -1;
    }
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y,
                                            (uint32_t)width, (uint32_t)height);
    zwlr_virtual_pointer_v1_frame(pointer);
    sent = flush(display);
  } else if (strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0 ||
             strcmp(verb, "click") == 0) {
    if (sscanf(line, "%*s %63s", word) != 1) return -1;
    const int code = button_code(word);
    if (code == 0) return -1;
    if (strcmp(verb, "release") != 0) sent = set_button(display, pointer, code, 1);
    if (sent == 0 && strcmp(verb, "press") != 0) sent = set_button(display, pointer, code, 0);
  } else if (strcmp(verb, "wait") == 0) {
    if (sscanf(line, "%*s %ld", &ms) != 1 || ms < 0) return -1;
    pause_ms(ms);
  } else if (strcmp(verb, "sync") == 0) {
    if (sscanf(line, "%*s %63s", word) != 1) return -1;
    if (wl_display_roundtrip(display) < 0) return -2;
    printf("done %s\n", word);
    fflush(stdout);
  } else {
    return -1;
  }
  return sent == 0 ? 0 : -2;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "virtual_pointer: cannot connect to the Wayland display\n");
    return 1;
  }
  struct globals found = {NULL, NULL};
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &found);
  if (wl_display_roundtrip(display) < 0 || !found.manager) {
    fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointers\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(found.manager, found.seat);
  if (wl_display_roundtrip(display) < 0) {
    fprintf(stderr, "virtual_pointer: the compositor refused a virtual pointer\n");
    return 1;
  }
  /* Says it is on the seat, so that a script can wait for it. */
  printf("ready\n");
  fflush(stdout);

  char* line = NULL;
  size_t size = 0;
  int status = 0;
  while (status == 0 && getline(&line, &size, stdin) >= 0) {
    const int result = run_line(display, pointer, line);
    if (result == -1) {
      fprintf(stderr, "virtual_pointer: cannot read the command: %s", line);
      status = 2;
    } else if (result == -2) {
      fprintf(stderr, "virtual_pointer: the connection to the compositor failed\n");
      status = 1;
    }
  }
  free(line);
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(found.manager);
  if (found.seat) wl_seat_destroy(found.seat);
  wl_registry_destroy(registry);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return status;
}
