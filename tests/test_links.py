"""Names another user could have put in a run's way: a link of theirs as
the header or the display file, a hard link in a directory that others may
write, and leftover names planted beside the display file.  Each is tried
by a run as the board's account and by a run as root, with users and a
group that the test makes and removes."""
import json
import os

import tolv_e2e
from account_node import (FIRST, PRIVATE, SECOND, AccountNode, caller_log,
                          display_file)
from tolv_e2e import config

# Directories the intruder may write, as (owner, group, mode), where the
# board's account keeps a file: a /tmp-like one of root's, one of root's for
# a group both are in, one of root's that everyone may write, and the
# account's own for that group, sticky or not.
SHARED = {
    "root 1777": ("root", "root", 0o1777),
    "root:grp 0775": ("root", "grp", 0o775),
    "root 0757": ("root", "root", 0o757),
    "bbs:grp 0775": ("bbs", "grp", 0o775),
    "bbs:grp 1775": ("bbs", "grp", 0o1775),
}
# A run as the account, and a run as root that takes the account's identity
# because the node is the account's.
RUNNERS = ("bbs", "root")


class LinkTest(AccountNode):
    TAG = "lk"

    def board(self, kind):
        """The account's node (`node`), with its private file, and a
        directory `shared` of the kind named; both made anew."""
        self.clear("node", "shared")
        node = self.node(owner=self.bbs)
        self.place(os.path.join(node, "PRIVATE"), PRIVATE, owner=self.bbs,
                   mode=0o600)
        owner, group, mode = SHARED[kind]
        shared = self.mkdir("shared", self.bbs if owner == "bbs" else None,
                            self.gid if group == "grp" else None, mode)
        return node, shared

    def name_in_shared(self, node, shared, item):
        """The configuration names the header or the display file in
        `shared`; the other stays in the node's directory.  Returns the
        name in `shared`."""
        settings = {"header": "HEADER.TXT", "display": "RECENT.BBS"}
        settings[item] = os.path.join(shared, "HEADER.TXT" if item == "header"
                                      else "RECENT.BBS")
        self.place(os.path.join(node, "TOLV1.CFG"), config(**settings),
                   owner=self.bbs)
        return settings[item]

    def test_another_users_link_is_followed_by_no_run(self):
        # Followed, the link would copy the account's private file into the
        # display file that every caller reads, or overwrite it with the list.
        for kind in SHARED:
            for item, position in (("header", 122), ("display", 120)):
                for runner in RUNNERS:
                    with self.subTest(kind=kind, item=item, run=runner):
                        node, shared = self.board(kind)
                        self.place(self.name_in_shared(node, shared, item),
                                   link=os.path.join(node, "PRIVATE"),
                                   owner=self.intruder)
                        # The display file of an earlier run.
                        if item == "header":
                            self.place(os.path.join(node, "RECENT.BBS"),
                                       display_file(FIRST), owner=self.bbs)
                        before = self.entries(self.dir)
                        run = self.tolv(runner, "1", cwd=node)
                        self.assertEqual(position, self.assertFailure(run, 75))
                        self.assertNotIn(b"HUNTER2", run.stderr)
                        self.assertUnchanged(before, self.entries(self.dir))

    def check_links_of(self, owner):
        """A link of `owner` (None: root) as the header, and one as the
        display file, in each shared directory, lead where they point in
        each run; the display file's link stays a link."""
        top = b"THE SYSOP'S OWN HEADER\r\n"
        for kind in SHARED:
            for runner in RUNNERS:
                with self.subTest(kind=kind, run=runner):
                    node, shared = self.board(kind)
                    self.place(os.path.join(node, "CALLERS.LOG"),
                               caller_log(FIRST, SECOND), owner=self.bbs)
                    top_file = self.place(os.path.join(node, "TOP.TXT"), top,
                                          owner=self.bbs)
                    listed = self.place(os.path.join(node, "LIST.BBS"),
                                        display_file(FIRST), owner=self.bbs)
                    for item, target in (("header", top_file),
                                         ("display", listed)):
                        self.place(self.name_in_shared(node, shared, item),
                                   link=target, owner=owner)
                    self.place(os.path.join(node, "TOLV1.CFG"), config(
                        header=os.path.join(shared, "HEADER.TXT"),
                        display=os.path.join(shared, "RECENT.BBS")),
                        owner=self.bbs)
                    self.assertGoodRun(self.tolv(runner, "1", cwd=node))
                    self.assertEqual(display_file(FIRST, SECOND, header=top),
                                     self.read("node/LIST.BBS"))
                    self.assertEqual(listed, os.readlink(
                        os.path.join(shared, "RECENT.BBS")))

    def test_the_accounts_own_links_keep_working(self):
        self.check_links_of(self.bbs)

    def test_roots_links_keep_working(self):
        self.check_links_of(None)


class HardLinkTest(AccountNode):
    TAG = "hl"

    def test_a_second_name_of_roots_file_in_a_sticky_directory_is_refused(
            self):
        # A node of root's in a directory of root's that everyone may write
        # (sticky): where protected_hardlinks is off, anyone may give a file
        # of root's a second name there.  As the display file it would be
        # overwritten, as the caller log listed, as the header copied.
        vault = self.mkdir("vault", mode=0o700)
        roots_file = self.place(os.path.join(vault, "ROOT.DAT"), caller_log(
            ("ROOTS SECRET CALLER", "03:00:00", "VAULT", "2400")), mode=0o600)
        for name, position in (("RECENT.BBS", 120), ("HEADER.TXT", 122),
                               ("CALLERS.LOG", 201)):
            with self.subTest(name):
                self.clear("node")
                node = self.node()
                os.chmod(node, 0o1777)
                # The display file missing, or root's from an earlier run.
                if name != "RECENT.BBS":
                    self.place(os.path.join(node, "RECENT.BBS"),
                               display_file(FIRST))
                    os.remove(os.path.join(node, name))
                os.link(roots_file, os.path.join(node, name))
                before = self.entries(self.dir)
                run = self.tolv("root", "1", cwd=node)
                self.assertEqual(position, self.assertFailure(run, 75))
                self.assertUnchanged(before, self.entries(self.dir))

    def test_the_accounts_display_file_shared_by_two_nodes_is_written(self):
        # Two nodes of the account's list one display file, under a name in
        # each node's directory.
        for runner in RUNNERS:
            with self.subTest(run=runner):
                self.clear("node", "node2")
                node = self.node(owner=self.bbs, callers=(FIRST, SECOND))
                other = self.mkdir("node2", self.bbs)
                listed = self.place(os.path.join(node, "RECENT.BBS"),
                                    display_file(FIRST), owner=self.bbs)
                os.link(listed, os.path.join(other, "RECENT.BBS"))
                self.assertGoodRun(self.tolv(runner, "1", cwd=node))
                for name in ("node/RECENT.BBS", "node2/RECENT.BBS"):
                    self.assertEqual(display_file(FIRST, SECOND),
                                     self.read(name), name)
                self.assertEqual(2, os.stat(listed).st_nlink)


# How many leftover names are planted beside each file.
PLANTED = 100
KINDS = ("directory", "pipe", "link", "file")


class LeftoverTest(AccountNode):
    """Names of the form a run gives its new file before the rename,
    planted where the display file and --json's file are."""

    TAG = "lo"

    def plant(self, directory, prefix, planter, kinds, victim):
        """PLANTED names `prefix`0 ... in `directory`, of `planter`, of each
        of `kinds` in turn; a link leads to `victim` or to a name beside it
        not there yet.  Returns the names."""
        names = []
        for number in range(PLANTED):
            name = f"{prefix}{number}"
            path = os.path.join(directory, name)
            kind = kinds[number % len(kinds)]
            if kind == "directory":
                os.mkdir(path)
            elif kind == "pipe":
                os.mkfifo(path, 0o666)
            elif kind == "link":
                os.symlink(victim if number % 2 else f"{victim}.{number}",
                           path)
            else:
                with open(path, "wb") as f:
                    f.write(f"planted {number}\n".encode())
                os.chmod(path, 0o666)
            os.lchown(path, planter.uid, planter.gid)
            names.append(name)
        return names

    def test_planted_names_make_no_run_fail(self):
        # (who runs, whose node it is, where the lists are, who planted
        # the names there)
        cases = [
            ("bbs", self.bbs, "root 1777", self.intruder),
            ("root", self.bbs, "root 1777", self.intruder),
            ("root", None, "root 1777", self.intruder),
            ("bbs", self.bbs, "bbs 0755", self.bbs),
        ]
        for runner, owner, place, planter in cases:
            with self.subTest(run=runner, node=owner and owner.name,
                              lists=place, planted_by=planter.name):
                self.check_planted(runner, owner, place, planter)

    def check_planted(self, runner, owner, place, planter):
        self.clear("node", "lists", "vault")
        lists = (self.mkdir("lists", mode=0o1777) if place == "root 1777"
                 else self.mkdir("lists", self.bbs))
        display = os.path.join(lists, "RECENT.BBS")
        page = os.path.join(lists, "callers.json")
        node = self.node(owner=owner, display=display)
        if owner is None:
            # Made by root beforehand, as a run that stays root asks.
            for path in (display, page):
                self.place(path, b"")
        self.assertGoodRun(self.tolv(runner, "--json", page, "1", cwd=node))
        self.place(os.path.join(node, "CALLERS.LOG"),
                   caller_log(FIRST, SECOND), owner=owner)
        # A file of the run's own that the planted links lead to, and a
        # directory where those that lead nowhere would make one.
        vault = self.mkdir("vault", owner)
        victim = self.place(os.path.join(vault, "VICTIM"), PRIVATE,
                            owner=owner, mode=0o600)
        kinds = KINDS if place == "root 1777" else KINDS[:3]
        planted = [name for prefix in (".RECENT.BBS.tolv-",
                                       ".callers.json.tolv-")
                   for name in self.plant(lists, prefix, planter, kinds,
                                          victim)]
        # What a run killed before its rename leaves: a file of the run's
        # own, under the name a run gives it; where another user took that
        # name first, under a fresh name beside it.
        for name in (".RECENT.BBS.tolv", ".callers.json.tolv"):
            leftover = name
            if planter is not self.bbs:
                os.mkdir(os.path.join(lists, name))
                os.lchown(os.path.join(lists, name), planter.uid, planter.gid)
                planted.append(name)
                leftover = name + "-" + os.urandom(8).hex()
            self.place(os.path.join(lists, leftover),
                       b"a killed run's list\r\n", owner=owner)
        before = self.entries(lists, planted)
        vault_before = self.entries(vault)

        check = self.tolv(runner, "--check", "--json", page, "1", cwd=node)
        self.assertIn("summary: a run would succeed", check.stdout.decode())
        self.assertGoodRun(self.tolv(runner, "--json", page, "1", cwd=node))
        self.assertEqual(display_file(FIRST, SECOND), self.read(display))
        with open(page, encoding="utf-8") as f:
            self.assertEqual([SECOND[0], FIRST[0]],
                             [c["name"] for c in json.load(f)["callers"]])
        self.assertUnchanged(before, self.entries(lists, planted))
        self.assertUnchanged(vault_before, self.entries(vault))
        # The killed run's leftovers are gone, and the run left none.
        self.assertEqual(sorted(planted + ["RECENT.BBS", "callers.json"]),
                         sorted(os.listdir(lists)))


if __name__ == "__main__":
    tolv_e2e.main()
