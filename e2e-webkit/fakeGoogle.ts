// A stand-in for Google's token endpoint and the Drive application-data files, on loopback,
// for the host's relay in the test build. Each device signs in with its own refresh token, so
// the server can cut one device off (as if it were offline) while the other goes on.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

interface StoredFile {
  readonly id: string;
  readonly name: string;
  text: string;
}

export class FakeGoogle {
  private readonly server: Server;
  private readonly files: StoredFile[] = [];
  private readonly access = new Map<string, string>();
  private readonly offline = new Set<string>();
  private issued = 0;
  private driveStatus = 0;
  /** Every upload's text, in order. */
  readonly uploads: string[] = [];
  base = "";

  private constructor() {
    this.server = createServer((request, response) => {
      void this.answer(request, response).catch((error: unknown) => {
        response.writeHead(500).end(String(error));
      });
    });
  }

  static async start(): Promise<FakeGoogle> {
    const google = new FakeGoogle();
    await new Promise<void>((done) => google.server.listen(0, "127.0.0.1", done));
    google.base = `http://127.0.0.1:${(google.server.address() as AddressInfo).port}`;
    return google;
  }

  /** The sync file's text, or undefined before the first upload. */
  fileText(): string | undefined {
    return this.files.find((file) => file.name === "kelvora-sync.json")?.text;
  }

  /** A device whose refresh token is refused at the token endpoint cannot reach Drive. */
  setOnline(refreshToken: string, online: boolean): void {
    if (online) this.offline.delete(refreshToken);
    else this.offline.add(refreshToken);
  }

  /** Every Drive request answers this HTTP status from now on; 0 serves them again. */
  failDrive(status: number): void {
    this.driveStatus = status;
  }

  async stop(): Promise<void> {
    await new Promise<void>((done) => this.server.close(() => done()));
  }

  private async answer(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const body = await new Promise<string>((done) => {
      const parts: Buffer[] = [];
      request.on("data", (part: Buffer) => parts.push(part));
      request.on("end", () => done(Buffer.concat(parts).toString("utf8")));
    });
    const url = new URL(request.url ?? "/", this.base);
    const json = (status: number, value: unknown): void => {
      response.writeHead(status, { "Content-Type": "application/json" }).end(JSON.stringify(value));
    };

    if (request.method === "POST" && url.pathname === "/token") {
      const form = new URLSearchParams(body);
      const refresh = form.get("refresh_token") ?? "";
      if (form.get("grant_type") !== "refresh_token" || !refresh || !form.get("client_id")) {
        return json(400, { error: "invalid_request" });
      }
      if (this.offline.has(refresh)) return json(503, { error: "unavailable" });
      const token = `at-${++this.issued}`;
      this.access.set(token, refresh);
      return json(200, { access_token: token, expires_in: 3600, token_type: "Bearer" });
    }

    const bearer = /^Bearer (.+)$/.exec(request.headers.authorization ?? "")?.[1] ?? "";
    if (!this.access.has(bearer)) return json(401, { error: "unauthenticated" });
    if (this.driveStatus) return json(this.driveStatus, { error: { code: this.driveStatus } });

    if (request.method === "GET" && url.pathname === "/drive/v3/files") {
      if (url.searchParams.get("spaces") !== "appDataFolder") return json(400, {});
      const name = /^name='(.*)'$/.exec(url.searchParams.get("q") ?? "")?.[1];
      const found = this.files.filter((file) => file.name === name).slice(0, 1);
      return json(200, { files: found.map((file) => ({ id: file.id })) });
    }
    const download = /^\/drive\/v3\/files\/([^/]+)$/.exec(url.pathname);
    if (request.method === "GET" && download && url.searchParams.get("alt") === "media") {
      const file = this.files.find((f) => f.id === download[1]);
      if (!file) return json(404, {});
      response.writeHead(200, { "Content-Type": "application/json" }).end(file.text);
      return;
    }
    const update = /^\/upload\/drive\/v3\/files\/([^/]+)$/.exec(url.pathname);
    if (request.method === "PATCH" && update && url.searchParams.get("uploadType") === "media") {
      const file = this.files.find((f) => f.id === update[1]);
      if (!file) return json(404, {});
      file.text = body;
      this.uploads.push(body);
      return json(200, { id: file.id });
    }
    if (
      request.method === "POST" &&
      url.pathname === "/upload/drive/v3/files" &&
      url.searchParams.get("uploadType") === "multipart"
    ) {
      const boundary = /boundary=(.+)$/.exec(request.headers["content-type"] ?? "")?.[1];
      if (!boundary) return json(400, {});
      const parts = body
        .split(`--${boundary}`)
        .slice(1, -1)
        .map((part) => part.slice(part.indexOf("\r\n\r\n") + 4).replace(/\r\n$/, ""));
      const meta = JSON.parse(parts[0] ?? "{}") as { name?: string; parents?: string[] };
      if (!meta.name || meta.parents?.[0] !== "appDataFolder" || parts.length !== 2) {
        return json(400, {});
      }
      const file: StoredFile = {
        id: `f${this.files.length + 1}`,
        name: meta.name,
        text: parts[1]!,
      };
      this.files.push(file);
      this.uploads.push(file.text);
      return json(200, { id: file.id });
    }
    json(404, { error: "not_found" });
  }
}
